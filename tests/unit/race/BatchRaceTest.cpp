#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "race/BatchRace.h"
#include "support/RaceTrackFixture.h"

namespace {

using moltarra::Statistics;

class BatchRaceTest : public testing_support::RaceTrackTest {};

// A photo finish: every racer crosses the line in the same frame. The report's finishing
// order is the race's own ranking, whatever order the racers joined the race in.
TEST_F(BatchRaceTest, RacersFinishingInOneFrameFinishInTheirRankOrder) {
  auto* batch = engine().persistentScene().CreateObject("Batch Race")->AddComponent<moltarra::BatchRace>();
  Frames(1);  // the batch starts the race, as --autopilot does
  Seconds(race().countdownDelay + race().countdownFrom + 1.2);
  std::vector<Statistics*> racers = Racers();
  ASSERT_GE(racers.size(), 3u);
  // The racer that joined last leads, the first one is last on the road.
  for (size_t i = 0; i < racers.size(); ++i) Ride(*racers[i], 0.0f, 20.0f + 10.0f * static_cast<float>(i), 30.0f);
  Frames(5);
  ASSERT_EQ(racers.back()->rank, 1);
  ASSERT_EQ(racers.front()->rank, static_cast<int>(racers.size()));

  for (Statistics* racer : racers) racer->finishedRace = true;
  Frames(1);

  const nlohmann::json report = nlohmann::json::parse(batch->ReportJson());
  std::map<int, int> orderByRank;
  for (const auto& entry : report["racers"]) {
    ASSERT_TRUE(entry["finishingOrder"].is_number()) << entry.dump();
    orderByRank[entry["rank"].get<int>()] = entry["finishingOrder"].get<int>();
  }
  ASSERT_EQ(orderByRank.size(), racers.size());
  for (const auto& [rank, order] : orderByRank) EXPECT_EQ(order, rank) << "the racer ranked " << rank;
}

// The printed standings: a finished or knocked-out racer shows the time it ended on; one
// still riding shows no time, since the clock beside it is only the race's so far.
TEST_F(BatchRaceTest, StandingsShowATimeOnlyForRacersWhoseRaceIsOver) {
  race().totalRacers = 3;
  race().StartGame();
  Seconds(race().countdownDelay + race().countdownFrom + 3);
  std::vector<Statistics*> racers = Racers();
  ASSERT_EQ(racers.size(), 3u);
  racers[0]->finishedRace = true;
  racers[1]->knockedOut = true;
  Seconds(1);  // the finished and knocked-out clocks stop, the other runs on
  ASSERT_NE(racers[2]->totalRaceTime, racers[0]->totalRaceTime);
  const struct {
    Statistics* racer;
    std::string time;
    std::string state;
  } cases[] = {{racers[0], racers[0]->totalRaceTime, "finished"},
               {racers[1], racers[1]->totalRaceTime, "knocked out"},
               {racers[2], "--:--:--", "racing"}};
  for (const auto& c : cases) {
    const std::string line = moltarra::BatchRace::StandingsLine(*c.racer);
    EXPECT_NE(line.find("  " + c.time + "  " + c.state), std::string::npos) << line;
  }
}

}  // namespace
