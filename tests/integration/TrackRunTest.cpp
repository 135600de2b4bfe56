/*
 * Starts the game as a child process and judges it from outside, by its exit status and the files
 * it leaves behind. Each test gives its run a fresh data folder, so the log read afterwards holds
 * that run alone. One run races a good track and reads the JSON report, the other must refuse a
 * bad track.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/resources/AssetPaths.h"
#include "support/EngineFixture.h"
#include "support/GameProcess.h"

namespace {

using testing_support::RunGame;

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed
// search.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TrackRunTest, AnyTrackFileIsRacedFromTheCommandLineAndReported) {
  testing_support::TempDir dir;
  auto report = dir.path() / "report.json";
  auto track = engine::AssetPaths::Resolve("tracks/Twisty.json");
  ASSERT_EQ(RunGame("--headless --autopilot --seed 5 --seconds 12 --track " + track.string() + " --data-dir " +
                    dir.path().string() + " --report " + report.string()),
            0);
  auto json = nlohmann::json::parse(ReadAll(report));
  EXPECT_EQ(json["settings"]["track"], track.string());
  EXPECT_NEAR(json["settings"]["lapLength"].get<double>(), 1548, 5);
  ASSERT_FALSE(json["racers"].empty());
  for (const auto& racer : json["racers"]) {
    SCOPED_TRACE(racer.dump());
    EXPECT_TRUE(racer["lapTimes"].is_array());
    EXPECT_TRUE(racer["respawns"].is_number_integer());
    EXPECT_TRUE(racer["topSpeed"].is_number());
    // Only the key has to be there: a null value passes too.
    EXPECT_TRUE(racer.contains("finishingOrder"));
    EXPECT_TRUE(racer.contains("bestLap"));
  }
  EXPECT_NE(ReadAll(dir.path() / "moltarra.log").find("Track \"Twisty\" built from"), std::string::npos);
}

TEST(TrackRunTest, ATrackFileThatCannotBeRacedEndsTheRunWithItsFault) {
  testing_support::TempDir dir;
  auto track = dir.path() / "Crossed.json";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // game starts. With straight legs, (100, -100) to (0, 100) cuts (0, 0) to (100, 100) near (33,
  // 33).
  std::ofstream(track) << R"({"width": {"left": 4, "right": 4}, "points": [[0, 0], [100, 100], [200, 0], [100, -100],
                           [0, 100], [-100, 0], [0, -100]]})";
  EXPECT_EQ(
      RunGame("--headless --autopilot --frames 30 --track " + track.string() + " --data-dir " + dir.path().string()),
      2);
  std::string log = ReadAll(dir.path() / "moltarra.log");
  EXPECT_NE(log.find("Track refused: " + track.string() + ": the centre line crosses itself at"), std::string::npos)
      << log;
}

}  // namespace
