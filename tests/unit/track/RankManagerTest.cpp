#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "support/RaceTrackFixture.h"

namespace {

using moltarra::ProgressTracker;
using moltarra::RaceManager;
using moltarra::Statistics;

// Four racers whose completions the test sets by hand (their trackers stand still).
class RankManagerTest : public testing_support::RaceTrackTest {
 protected:
  void SetUp() override {
    RaceTrackTest::SetUp();
    race().totalRacers = 4;
    race().SpawnRacers();
    racers = Racers();
    ASSERT_EQ(racers.size(), 4u);
    for (Statistics* racer : racers) racer->GetComponent<ProgressTracker>()->SetEnabled(false);
    ASSERT_EQ(ranking().currentRacers, 4);
  }
  void Set(size_t racer, float completion, int rank) {
    racers[racer]->GetComponent<ProgressTracker>()->raceCompletion = completion;
    racers[racer]->rank = rank;
  }
  std::vector<Statistics*> Table() {
    std::vector<Statistics*> out;
    for (const auto& entry : ranking().racerRanks) {
      out.push_back(entry.racer ? entry.racer->GetComponent<Statistics>() : nullptr);
    }
    return out;
  }
  std::vector<Statistics*> racers;
};

TEST_F(RankManagerTest, TableIsTrimmedToTheRacers) { EXPECT_EQ(ranking().racerRanks.size(), 4u); }

TEST_F(RankManagerTest, TiesGoToTheRacerHoldingTheBetterPosition) {
  Set(0, 10, 3);
  Set(1, 10, 2);
  Set(2, 20, 1);
  Set(3, 5, 4);
  Frames(1);
  EXPECT_EQ(Table(), (std::vector<Statistics*>{racers[2], racers[1], racers[0], racers[3]}));
  EXPECT_FLOAT_EQ(ranking().racerRanks[1].raceCompletion, 10 - 0.002f);
}

TEST_F(RankManagerTest, OvertakingShowsAtOnceAndThePositionFollowsAtTheNextAssignment) {
  Set(0, 10, 3);
  Set(1, 10, 2);
  Set(2, 20, 1);
  Set(3, 5, 4);
  Seconds(0.6);  // the first assignments, at 0.1 s and 0.6 s
  EXPECT_EQ(racers[0]->rank, 3);
  Seconds(0.05);
  racers[0]->GetComponent<ProgressTracker>()->raceCompletion = 10.01f;
  Frames(1);
  EXPECT_EQ(Table()[1], racers[0]);
  EXPECT_EQ(racers[0]->rank, 3);
  Seconds(0.5);
  EXPECT_EQ(racers[0]->rank, 2);
  EXPECT_EQ(racers[1]->rank, 3);
}

TEST_F(RankManagerTest, SpeedTrapRaceRanksByTheSummedTrapSpeeds) {
  race()._raceType = RaceManager::RaceType::SpeedTrap;
  Set(0, 90, 1);
  Set(1, 10, 2);
  Set(2, 50, 3);
  Set(3, 30, 4);
  racers[0]->speedRecord = 120;
  racers[1]->speedRecord = 260;
  racers[2]->speedRecord = 80;
  racers[3]->speedRecord = 200;
  Seconds(0.7);
  EXPECT_EQ(Table(), (std::vector<Statistics*>{racers[1], racers[3], racers[0], racers[2]}));
  EXPECT_EQ(racers[1]->rank, 1);
}

TEST_F(RankManagerTest, UndefinedCompletionRanksBelowEveryNumber) {
  Set(0, std::numeric_limits<float>::quiet_NaN(), 0);
  Set(1, -20, 0);
  Set(2, 3, 0);
  Set(3, 1, 0);
  Frames(1);
  EXPECT_EQ(Table(), (std::vector<Statistics*>{racers[2], racers[3], racers[1], racers[0]}));
}

TEST_F(RankManagerTest, KnockedOutRacerLeavesTheRankingAndKeepsItsLastPosition) {
  Set(0, 40, 1);
  Set(1, 30, 2);
  Set(2, 20, 3);
  Set(3, 10, 4);
  Seconds(0.7);
  race().KnockoutRacer(racers[3]->object());
  EXPECT_EQ(ranking().currentRacers, 3);
  EXPECT_EQ(ranking().totalRacers, 4);
  racers[3]->GetComponent<ProgressTracker>()->raceCompletion = 90;  // it drives on under the computer
  Seconds(1);
  EXPECT_EQ(racers[3]->rank, 4);
  EXPECT_EQ(Table().back(), racers[3]);
  EXPECT_FLOAT_EQ(ranking().racerRanks.back().raceCompletion, 10 - 0.004f);
  ranking().RefreshRacerCount();
  ranking().RefreshRacerCount();
  EXPECT_EQ(ranking().racerStats.size(), 3u);
}

// A racer dropping out from the middle of the field (its checkpoint clock ran out)
// must neither vanish from the table nor leave another racer listed twice.
TEST_F(RankManagerTest, RacerLeavingFromTheMiddleKeepsOneRowAtTheBottom) {
  Set(0, 40, 1);
  Set(1, 30, 2);
  Set(2, 20, 3);
  Set(3, 10, 4);
  Seconds(0.7);
  race().KnockoutRacer(racers[1]->object());
  Seconds(1);
  auto table = Table();
  EXPECT_EQ(std::set<Statistics*>(table.begin(), table.end()).size(), 4u);
  EXPECT_EQ(table.back(), racers[1]);
  EXPECT_EQ(racers[0]->rank, 1);
  EXPECT_EQ(racers[2]->rank, 2);
  EXPECT_EQ(racers[3]->rank, 3);
  EXPECT_EQ(racers[1]->rank, 2);  // the last position it was given
}

// Two racers cross the finish line within a metre of each other. The progress point rests a
// few metres ahead of its racer, so at the line the second one's point can be the further on.
TEST_F(RankManagerTest, FinishedRacersKeepTheOrderTheyCrossedTheLine) {
  race().totalLaps = 1;
  Set(0, 99.8f, 2);   // crosses first
  Set(1, 100.0f, 1);  // its point ahead, crosses second
  Set(2, 97, 3);
  Set(3, 95, 4);
  Seconds(0.7);
  ASSERT_EQ(Table().front(), racers[1]);
  racers[0]->NewLap();
  EXPECT_TRUE(racers[0]->finishedRace);
  EXPECT_EQ(racers[0]->rank, 1);
  EXPECT_EQ(racers[1]->rank, 2);
  Set(1, 100.3f, 2);
  racers[1]->NewLap();
  EXPECT_EQ(racers[1]->rank, 2);
  // Riding on, the finishers stay ahead in their order, and of those still racing.
  Set(0, 101, 1);
  Set(1, 104, 2);
  Set(2, 103, 3);
  Seconds(1);
  EXPECT_EQ(Table(), (std::vector<Statistics*>{racers[0], racers[1], racers[2], racers[3]}));
  EXPECT_EQ(racers[1]->rank, 2);
  EXPECT_EQ(racers[2]->rank, 3);
}

TEST_F(RankManagerTest, InASpeedTrapRaceTheSpeedsStillDecideAfterTheFinish) {
  race()._raceType = RaceManager::RaceType::SpeedTrap;
  race().totalLaps = 1;
  racers[0]->speedRecord = 150;
  racers[1]->speedRecord = 260;
  Set(0, 99.9f, 1);
  Set(1, 99.0f, 2);
  Seconds(0.7);
  racers[0]->NewLap();
  racers[1]->NewLap();
  Seconds(0.6);
  EXPECT_EQ(racers[1]->rank, 1);
  EXPECT_EQ(racers[0]->rank, 2);
}

}  // namespace
