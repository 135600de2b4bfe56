#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Node.h"
#include "support/RaceTrackFixture.h"

namespace {

using moltarra::ProgressTracker;

TEST(CompletionTest, RoundsToHundredthsWithHalvesToEven) {
  struct Case {
    float progress, raceDistance;
    int laps;
    float expected;
  };
  for (const Case& c : std::vector<Case>{{0.125f, 100, 1, 0.12f},
                                         {0.375f, 100, 1, 0.38f},
                                         {100, 300, 1, 33.33f},
                                         {300, 300, 3, 33.33f},
                                         {-15, 300, 3, -1.67f},
                                         {2000, 300, 3, 100.0f}}) {
    EXPECT_FLOAT_EQ(ProgressTracker::Completion(c.progress, c.raceDistance, c.laps), c.expected)
        << c.progress << " of " << c.raceDistance << " x " << c.laps;
  }
}

TEST(CompletionTest, UnmeasuredLapGivesNoShare) {
  EXPECT_EQ(ProgressTracker::Completion(50, 0, 3), 0.0f);
  EXPECT_EQ(ProgressTracker::Completion(50, 300, 0), 0.0f);
}

class ProgressTrackerTest : public testing_support::RaceTrackTest {
 protected:
  void SetUp() override {
    RaceTrackTest::SetUp();
    race().totalRacers = 1;
    race()._playerSpawnPosition = moltarra::RaceManager::PlayerSpawnPosition::Selected;
    race().playerStartRank = 1;
    race().StartGame();
    racer = Player();
    ASSERT_NE(racer, nullptr);
    tracker = racer->GetComponent<ProgressTracker>();
  }
  // Rides from u0 to u1 at the given speed, one frame at a time.
  void Ride(float u0, float u1, float speed) {
    float dt = 1.0f / 60.0f;
    float step = speed * dt * (u1 > u0 ? 1.0f : -1.0f);
    for (float u = u0; (step > 0 ? u < u1 : u > u1); u += step) {
      PlaceAt(*racer, u);
      Frames(1);
    }
  }
  moltarra::Statistics* racer = nullptr;
  ProgressTracker* tracker = nullptr;
};

TEST_F(ProgressTrackerTest, StartsBehindTheFirstPathNodeAndRisesWhenDriving) {
  Frames(2);
  // Slot 1 stands 5 units behind the line, the first path node 10 units past it.
  EXPECT_LT(tracker->raceCompletion, 0.0f);
  EXPECT_EQ(tracker->target->name(), racer->object().name() + "_ProgressTracker");
  float before = tracker->progressDistance;
  Ride(-5, 40, 20);
  EXPECT_GT(tracker->progressDistance, before);
  EXPECT_NEAR(tracker->progressDistance, 40, 5);
}

TEST_F(ProgressTrackerTest, OneLapOfThreeIsAThirdOfTheRace) {
  float lap = route().Length();
  Ride(-5, lap, 30);
  Ride(lap, lap + 3, 30);
  // The lap is the whole route, so one lap of three is a third of the race.
  float expected = ProgressTracker::Completion(tracker->progressDistance, race().raceDistance, 3);
  EXPECT_FLOAT_EQ(tracker->raceCompletion, expected);
  EXPECT_NEAR(tracker->progressDistance, lap, 6);
  EXPECT_NEAR(tracker->raceCompletion, 100.0f / 3.0f, 1.0f);
  // The target node runs ahead of the racer on the route, turned along it.
  EXPECT_GT(racer->target->node().position().z, racer->node().position().z + 15);
  EXPECT_NEAR(racer->target->node().forward().z, 1.0f, 0.05f);
}

TEST_F(ProgressTrackerTest, DrivingBackwardsPullsTheProgressPointBack) {
  Ride(-5, 80, 20);
  float ahead = tracker->progressDistance;
  Ride(80, 30, 10);
  EXPECT_LT(tracker->progressDistance, ahead - 40);
}

// A single frame at an undefined position (a physics blow-up) must not stop the racer
// counting: the tracker picks up again at the next valid position.
TEST_F(ProgressTrackerTest, AnUndefinedPositionForOneFrameLeavesTheRaceToBeFinished) {
  Seconds(race().countdownDelay + race().countdownFrom + 1.2);
  ASSERT_TRUE(race().raceStarted);
  float lap = route().Length();
  RaceTrackTest::Ride(*racer, -5, lap / 2, 30);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    racer->node().SetPosition(glm::vec3(bad, 0, bad));
    Frames(1);
    EXPECT_TRUE(std::isfinite(tracker->speed));
    EXPECT_TRUE(std::isfinite(tracker->progressDistance));
    EXPECT_TRUE(std::isfinite(racer->target->node().position().x));
    RaceTrackTest::Ride(*racer, lap / 2, lap / 2 + 1, 30);
  }
  RaceTrackTest::Ride(*racer, lap / 2 + 1, 3 * lap + 5, 30);
  EXPECT_TRUE(racer->finishedRace);
  EXPECT_EQ(racer->lap, 3);
  EXPECT_NEAR(tracker->raceCompletion, 100.0f, 0.5f);
}

TEST_F(ProgressTrackerTest, PausedFramesKeepTheSpeedAndStillRefreshThePosition) {
  Ride(-5, 30, 20);
  float speed = tracker->speed;
  engine().time().SetTimeScale(0);
  PlaceAt(*racer, 35);
  Frames(3);
  EXPECT_EQ(tracker->speed, speed);
  EXPECT_EQ(tracker->lastPosition, racer->node().position());
  EXPECT_FALSE(std::isnan(tracker->raceCompletion));
}

}  // namespace
