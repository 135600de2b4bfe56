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

}  // namespace
