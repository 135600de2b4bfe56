// Prints how well the computer drivers get round: 20 races with different seeds on the
// shipped circuit and on three bench tracks of other shapes (tight and twisty, fast, large
// height changes), six racers, three laps. For each track: how many races every racer
// finished, respawns per racer per race (mean and largest; the goal is at most 2), and
// the spread of the winners' race times.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/resources/AssetPaths.h"
#include "platform/store/Store.h"
#include "support/WholeRace.h"

namespace {

constexpr int kSeeds = 20;

// Totals for one track over all its seeds. `respawnsPerRacer` gets one entry per racer per race,
// while `winnerTimes` gets one only for a race that somebody finished.
struct TrackFigures {
  int races = 0;
  int racesAllFinished = 0;
  int racersNotFinished = 0;
  std::vector<double> respawnsPerRacer;
  std::vector<double> winnerTimes;
};

TrackFigures RaceTrack(const std::string& track, const std::filesystem::path& dir) {
  TrackFigures figures;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    // Each seed gets its own database file, so nothing saved in one race carries into the next.
    engine::Store store(dir / (track + std::to_string(seed) + ".db"));
    engine::Store::SetCurrent(&store);
    {
      // The engine lives in an inner scope so that it is destroyed while the store is still
      // current; only then is the pointer cleared, before the store itself goes away.
      engine::Engine engine(static_cast<uint64_t>(seed));
      testing_support::WholeRaceSettings settings;
      settings.track = engine::AssetPaths::Resolve("tracks/" + track + ".json");
      settings.timeLimit = 1200;
      auto outcome = testing_support::RunWholeRace(engine, settings);
      ++figures.races;
      // A race counts as fully finished only if the run reports all done and no single racer is
      // marked unfinished.
      bool all = outcome.allDone;
      // Zero means no finisher yet, so the first finisher's time is taken as it is and later ones
      // only if lower.
      float winner = 0;
      for (const auto& racer : outcome.racers) {
        figures.respawnsPerRacer.push_back(racer.respawns);
        if (racer.respawns > 2) {
          std::printf("  %s seed %d: %s respawned %d times\n", track.c_str(), seed, racer.name.c_str(), racer.respawns);
        }
        if (!racer.finished) {
          all = false;
          ++figures.racersNotFinished;
        } else if (winner == 0 || racer.raceTime < winner) {
          winner = racer.raceTime;
        }
      }
      if (all) ++figures.racesAllFinished;
      if (winner > 0) figures.winnerTimes.push_back(winner);
    }
    engine::Store::SetCurrent(nullptr);
  }
  return figures;
}

void Print(const std::string& track, const TrackFigures& f) {
  double mean = f.respawnsPerRacer.empty()
                    ? 0
                    : std::accumulate(f.respawnsPerRacer.begin(), f.respawnsPerRacer.end(), 0.0) /
                          static_cast<double>(f.respawnsPerRacer.size());
  double most =
      f.respawnsPerRacer.empty() ? 0 : *std::max_element(f.respawnsPerRacer.begin(), f.respawnsPerRacer.end());
  std::vector<double> w = f.winnerTimes;
  std::sort(w.begin(), w.end());
  double wMean = w.empty() ? 0 : std::accumulate(w.begin(), w.end(), 0.0) / static_cast<double>(w.size());
  double var = 0;
  for (double t : w) var += (t - wMean) * (t - wMean);
  // Divides by n - 1, the sample form, so fewer than two times give 0. Times of 100, 102 and 104 s
  // have squared deviations summing to 8, and 8 / 2 gives a deviation of 2 s.
  double sd = w.size() > 1 ? std::sqrt(var / static_cast<double>(w.size() - 1)) : 0;
  // The median is the upper middle value for an even count: with 20 winners it is index 10, the
  // eleventh fastest.
  std::printf(
      "%-8s races with every racer finished %2d/%d (racers short of the line: %d); respawns per racer "
      "per race mean %.2f, max %.0f (goal <= 2); winners' times min %.1f s, median %.1f s, max %.1f s, "
      "sd %.1f s\n",
      track.c_str(), f.racesAllFinished, f.races, f.racersNotFinished, mean, most, w.empty() ? 0 : w.front(),
      w.empty() ? 0 : w[w.size() / 2], w.empty() ? 0 : w.back(), sd);
  // Flushed so a finished track's line shows at once, even through a pipe, while the next track
  // runs.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::off);
  // The random suffix keeps runs going on at the same time out of each other's databases.
  auto dir = std::filesystem::temp_directory_path() / ("moltarra-robustness-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(dir);
  std::vector<std::string> tracks = {"Harbour", "Twisty", "Fast", "Hills"};
  // Track names on the command line replace the default list rather than add to it.
  if (argc > 1) tracks.assign(argv + 1, argv + argc);
  std::printf("Computer drivers, %d seeds a track, six racers, three laps (Circuit):\n", kSeeds);
  for (const std::string& track : tracks) Print(track, RaceTrack(track, dir));
  std::filesystem::remove_all(dir);
  return 0;
}
