#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/store/Store.h"
#include "race/BatchRace.h"
#include "support/EngineFixture.h"
#include "support/GameProcess.h"

namespace {

using testing_support::RunGame;

TEST(BatchRunTest, HeadlessAutopilotRunStartsTheRaceAndReportsEveryRacer) {
  testing_support::TempDir dir;
  auto report = dir.path() / "report.json";
  ASSERT_EQ(RunGame("--headless --autopilot --seed 7 --seconds 20 --data-dir " + dir.path().string() + " --report " +
                    report.string()),
            0);
  std::ifstream in(report);
  ASSERT_TRUE(in) << "no report written";
  auto json = nlohmann::json::parse(in);
  EXPECT_EQ(json["settings"]["raceType"], "Circuit");
  ASSERT_EQ(json["racers"].size(), json["settings"]["racers"].get<size_t>());
  int players = 0;
  for (const auto& racer : json["racers"]) {
    players += racer["player"].get<bool>() ? 1 : 0;
    // The race started about 7 s into the run: every racer's clock has been running since.
    EXPECT_GT(racer["totalTime"].get<std::string>(), "00:10:00") << racer.dump();
  }
  EXPECT_EQ(players, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "moltarra.log"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "settings.db"));
  // The game names itself to the engine: its log, its first and last lines.
  std::ifstream logFile(dir.path() / "moltarra.log");
  std::string first;
  std::getline(logFile, first);
  EXPECT_NE(first.find("Moltarra starting: seed 7"), std::string::npos) << first;
}

// The samples of a captured 16-bit stereo file, left and right in turn.
std::vector<int16_t> CapturedSamples(const std::filesystem::path& wav) {
  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() <= 44) return {};
  std::vector<int16_t> samples((bytes.size() - 44) / sizeof(int16_t));
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * sizeof(int16_t));
  return samples;
}

// Seconds at which the captured sound rises above a quiet floor after a silence.
std::vector<double> SoundOnsets(const std::filesystem::path& wav) {
  const std::vector<int16_t> samples = CapturedSamples(wav);
  std::vector<double> onsets;
  const size_t frames = samples.size() / 2;
  const int rate = 48000;
  double lastLoud = -1;
  for (size_t i = 0; i < frames; ++i) {
    if (std::abs(samples[2 * i]) < 3000) continue;
    double t = static_cast<double>(i) / rate;
    if (lastLoud < 0 || t - lastLoud > 0.3) onsets.push_back(t);
    lastLoud = t;
  }
  return onsets;
}

TEST(BatchRunTest, TheCountdownIsHeardASecondApartAndTheStartAfterIt) {
  testing_support::TempDir dir;
  auto wav = dir.path() / "race.wav";
  // On the test track with its stand-in racers: no title music or engines under the countdown.
  ASSERT_EQ(RunGame("--headless --autopilot --scene TestTrackRig --seed 3 --seconds 9 --data-dir " +
                    dir.path().string() + " --audio-capture " + wav.string()),
            0);
  auto onsets = SoundOnsets(wav);
  ASSERT_GE(onsets.size(), 4u) << "the three counts and the start";
  for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(onsets[i] - onsets[i - 1], 1.0, 0.05);
}

// The start of a full race is the loudest moment of the game: six bikes at full throttle side
// by side, their wheels spinning, the music, the countdown and the start sound. It is heard
// clearly and stays below full scale.
TEST(BatchRunTest, TheStartOfAFullRaceIsLoudButNeverClips) {
  testing_support::TempDir dir;
  {
    engine::Store store(dir.path() / "settings.db");
    store.SetString("RaceType", "Circuit");
    store.SetInt("Opponents", 5);
    store.SetInt("Laps", 1);
    ASSERT_TRUE(store.Save());
  }
  auto wav = dir.path() / "start.wav";
  ASSERT_EQ(RunGame("--headless --autopilot --scene Harbour --seed 3 --seconds 14 --data-dir " + dir.path().string() +
                    " --audio-capture " + wav.string()),
            0);
  const std::vector<int16_t> samples = CapturedSamples(wav);
  ASSERT_GT(samples.size(), 2u * 48000 * 13);
  int clipped = 0;
  int peak = 0;
  for (int16_t sample : samples) {
    const int level = std::abs(static_cast<int>(sample));
    clipped += level >= 32767;
    peak = std::max(peak, level);
  }
  EXPECT_EQ(clipped, 0);
  EXPECT_GT(peak, 32767 / 2) << "the start is heard";
}

// The scene TestTrack races the shipped bikes with their drivers: a race there runs to the
// player's finish, and the bikes keep to their own top speeds.
TEST(BatchRunTest, ARaceOnTheTestTrackRunsToItsEnd) {
  for (int seed : {3, 8}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing_support::TempDir dir;
    auto report = dir.path() / "report.json";
    ASSERT_EQ(RunGame("--headless --autopilot --scene TestTrack --seed " + std::to_string(seed) +
                      " --seconds 300 --data-dir " + dir.path().string() + " --report " + report.string()),
              0);
    std::ifstream in(report);
    ASSERT_TRUE(in) << "no report written";
    auto json = nlohmann::json::parse(in);
    EXPECT_TRUE(json["raceCompleted"].get<bool>());
    EXPECT_LT(json["time"].get<double>(), 200);
    ASSERT_EQ(json["racers"].size(), 4u);
    for (const auto& racer : json["racers"]) {
      SCOPED_TRACE(racer.dump());
      EXPECT_GT(racer["topSpeed"].get<double>(), 40);
      EXPECT_LT(racer["topSpeed"].get<double>(), 170);  // the bikes' own top speeds, 150 and 160 mph
      if (racer["player"].get<bool>()) {
        EXPECT_EQ(racer["state"], "finished");
        EXPECT_EQ(racer["lapTimes"].size(), 3u);
      }
    }
  }
}

TEST(BatchRunTest, FramesLimitAndUnknownSceneGiveTheirExitStatus) {
  testing_support::TempDir dir;
  std::string data = " --data-dir " + dir.path().string();
  EXPECT_EQ(RunGame("--headless --scene EngineSmoke --frames 600" + data), 0);
  EXPECT_NE(RunGame("--headless --scene NoSuchScene --frames 10" + data), 0);
  EXPECT_NE(RunGame("--headless --frames notanumber" + data), 0);
  // A report that cannot be written (its folder is a file) fails the run with its own status.
  std::ofstream(dir.path() / "file") << "not a folder";
  EXPECT_EQ(RunGame("--headless --autopilot --scene TestTrack --seed 3" + data + " --report " +
                    (dir.path() / "file" / "report.json").string()),
            moltarra::BatchRace::kReportNotWritten);
  std::stringstream log;
  log << std::ifstream(dir.path() / "moltarra.log").rdbuf();
  EXPECT_NE(log.str().find("Cannot write the race report"), std::string::npos) << log.str();
  // Each run starts a new log and keeps the one before.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "moltarra.log"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "moltarra.previous.log"));
  // A stored vehicle that is not shipped gives a race that never starts: the run says so at
  // once instead of waiting out its time limit.
  {
    engine::Store store(dir.path() / "settings.db");
    store.SetString("PlayerVehicle", "Retired Bike");
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(RunGame("--headless --autopilot --scene Harbour --seed 3" + data), moltarra::BatchRace::kNoVehicleToRace);
}

}  // namespace
