// Runs many batch races one after another in one process, as `--races N` does, and
// prints the resident memory as they go: it should stay flat once the first races
// have filled the caches.
//
//   bench_BatchRaces [RACES] [SECONDS_EACH]      (default 60 races of up to 30 s)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/resources/SceneManager.h"
#include "platform/store/Store.h"
#include "race/BatchRace.h"
#include "support/EngineFixture.h"

namespace {

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int races = argc > 1 ? std::atoi(argv[1]) : 60;
  const float secondsEach = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 30.0f;
  testing_support::TempDir data;
  engine::Store store(data.path() / "settings.db");
  engine::Store::SetCurrent(&store);
  std::FILE* standings =
      std::getenv("BENCH_SHOW") ? stdout : std::freopen("/dev/null", "w", stdout);  // the races print their standings
  double firstMiB = 0, settledMiB = 0, lastMiB = 0;
  {
    engine::Engine engine(7);
    engine::SceneManager::LoadScene("TestTrack");
    auto* batch = engine.persistentScene().CreateObject("Batch Race")->AddComponent<moltarra::BatchRace>();
    batch->races = races;
    batch->timeLimit = secondsEach;
    int reported = 0;
    while (!engine.quitRequested()) {
      engine.Tick(1.0f / 60.0f);
      if (batch->racesFinished() == reported) continue;
      reported = batch->racesFinished();
      lastMiB = ResidentMiB();
      if (reported == 1) firstMiB = lastMiB;
      if (reported == 5) settledMiB = lastMiB;
      if (reported % 10 == 0 || reported == 1 || reported == 5) {
        std::fprintf(stderr, "after race %3d: %.1f MiB resident\n", reported, lastMiB);
      }
    }
  }
  (void)standings;
  engine::Store::SetCurrent(nullptr);
  if (races < 5) settledMiB = firstMiB;
  std::fprintf(stderr,
               "%d races of up to %.0f s: %.1f MiB after the first, %.1f MiB after the fifth, %.1f MiB after the last "
               "(%+.1f MiB from the fifth to the last)\n",
               races, secondsEach, firstMiB, settledMiB, lastMiB, lastMiB - settledMiB);
  return 0;
}
