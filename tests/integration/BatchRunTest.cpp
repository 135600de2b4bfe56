#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/EngineFixture.h"

namespace {

int RunGame(const std::string& arguments) {
  std::string command = std::string(MOLTARRA_TEST_BINARY) + " " + arguments + " > /dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BatchRunTest, HeadlessAutopilotRunStartsTheRaceAndReportsEveryRacer) {
  testing_support::TempDir dir;
  auto report = dir.path() / "report.json";
  ASSERT_EQ(RunGame("--headless --autopilot --seed 7 --seconds 20 --data-dir " + dir.path().string() +
                    " --report " + report.string()),
            0);
  std::ifstream in(report);
  ASSERT_TRUE(in) << "no report written";
  auto json = nlohmann::json::parse(in);
  EXPECT_EQ(json["settings"]["raceType"], "Circuit");
  ASSERT_EQ(json["racers"].size(), json["settings"]["racers"].get<size_t>());
  int players = 0;
  for (const auto& racer : json["racers"]) players += racer["player"].get<bool>() ? 1 : 0;
  EXPECT_EQ(players, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "moltarra.log"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "settings.db"));
}

TEST(BatchRunTest, FramesLimitAndUnknownSceneGiveTheirExitStatus) {
  testing_support::TempDir dir;
  std::string data = " --data-dir " + dir.path().string();
  EXPECT_EQ(RunGame("--headless --scene EngineSmoke --frames 600" + data), 0);
  EXPECT_NE(RunGame("--headless --scene NoSuchScene --frames 10" + data), 0);
  EXPECT_NE(RunGame("--headless --frames notanumber" + data), 0);
}

}  // namespace
