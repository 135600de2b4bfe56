// Bytes of replay data for a ten-minute race of eight racers at 50 samples per second,
// the recording stored as the replay stores it.
#include <cstdio>
#include <vector>

#include "replay/ReplayManager.h"

int main() {
  constexpr int kRacers = 8;
  constexpr int kSamplesPerSecond = 50;
  constexpr int kSeconds = 10 * 60;
  // Spread over the 240,000 samples recorded below, this allows about 87 bytes a sample.
  constexpr double kGoalBytes = 20.0 * 1024 * 1024;

  std::vector<moltarra::PoseSamples<moltarra::ReplayManager::RacerPositions>> racers(kRacers);
  // 50 samples a second for 600 seconds gives 30,000 steps, each adding one sample to every
  // racer's series.
  for (int step = 0; step < kSamplesPerSecond * kSeconds; ++step) {
    for (int racer = 0; racer < kRacers; ++racer) {
      // One step is 1/50 s, so this factor must change together with kSamplesPerSecond; the last
      // step is at about 599.98 s.
      float t = static_cast<float>(step) * 0.02f;
      racers[static_cast<size_t>(racer)].push_back(
          moltarra::ReplayManager::RacerPositions({static_cast<float>(racer), 0, t}, {1, 0, 0, 0},
                                                  engine::math::Euler({t * 90, 0, 0}), engine::math::Euler({0, 0, t})));
    }
  }
  size_t bytes = 0;
  size_t samples = 0;
  for (const auto& racer : racers) {
    bytes += racer.bytes();
    samples += racer.size();
  }
  std::printf("replay of %d racers, %d min at %d samples/s: %zu samples, %zu bytes (%.2f MB), %.1f bytes/sample\n",
              kRacers, kSeconds / 60, kSamplesPerSecond, samples, bytes, static_cast<double>(bytes) / (1024 * 1024),
              static_cast<double>(bytes) / static_cast<double>(samples));
  // The verdict is only printed: the exit code is 0 either way, so a script has to read this line.
  std::printf("goal: under 20 MB: %s\n", static_cast<double>(bytes) < kGoalBytes ? "met" : "NOT met");
  return 0;
}
