#include <gtest/gtest.h>

#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/physics/RigidBody.h"
#include "shell/MainManager.h"
#include "support/RaceTrackFixture.h"
#include "track/ProgressTracker.h"
#include "vehicles/Motorbike_Controller.h"

namespace {

using moltarra::RaceManager;
using moltarra::Statistics;
using RaceType = RaceManager::RaceType;

class StatisticsTest : public testing_support::RaceTrackTest {
 protected:
  // A race of the given type with the player alone on slot 1.
  Statistics& StartAlone(RaceType type) {
    race()._raceType = type;
    race().totalRacers = 1;
    race()._playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
    StartGameAndCountdown();
    EXPECT_TRUE(race().raceStarted);
    return *Player();
  }
  // Shown on the HUD in an earlier frame or right now.
  bool Said(const std::string& text) { return messages().Said(text) || RaceInfoText() == text; }
  float lap() { return route().Length(); }
};

TEST_F(StatisticsTest, LapsCountOnlyAfterTheLastPathNodeAndTheThirdFinishes) {
  Statistics& player = StartAlone(RaceType::Circuit);
  player.HandleTriggerEntered(Object("Track/FinishLine"));  // crossing the line on the way out
  EXPECT_EQ(player.lap, 1);

  Ride(player, -5, lap() - 15, 30);
  EXPECT_TRUE(player.passedAllNodes);
  Ride(player, lap() - 15, lap() + 2, 30);
  // The look-ahead point reached the next lap's first node before the line; the lap still counts.
  EXPECT_EQ(player.lap, 2);
  EXPECT_FALSE(Said("Final Lap!"));
  EXPECT_EQ(player.prevLapTime.empty(), false);

  // A slower second lap: no new best time takes the message label when the last lap begins.
  Ride(player, lap() + 2, 2 * lap() + 2, 25);
  EXPECT_EQ(player.lap, 3);
  EXPECT_TRUE(Said("Final Lap!"));
  EXPECT_FALSE(race().raceCompleted);

  Ride(player, 2 * lap() + 2, 3 * lap() + 2, 30);
  EXPECT_EQ(player.lap, 3);
  EXPECT_TRUE(player.finishedRace);
  EXPECT_TRUE(race().raceCompleted);
}

TEST_F(StatisticsTest, SeveralCollidersCrossingTheLineTogetherCountOneLap) {
  Statistics& player = StartAlone(RaceType::Circuit);
  Ride(player, -5, lap() - 15, 30);
  ASSERT_TRUE(player.passedAllNodes);
  player.HandleTriggerEntered(Object("Track/FinishLine"));
  player.HandleTriggerEntered(Object("Track/FinishLine"));
  EXPECT_EQ(player.lap, 2);
}

TEST_F(StatisticsTest, FinishLineWithoutAFullLapCountsNothing) {
  Statistics& player = StartAlone(RaceType::Circuit);
  Ride(player, -5, 150, 30);
  player.HandleTriggerEntered(Object("Track/FinishLine"));
  EXPECT_EQ(player.lap, 1);
}

TEST_F(StatisticsTest, TimesRunOnlyAfterTheStartAndReachTheShell) {
  race().totalRacers = 1;
  race().StartGame();
  Seconds(2);
  Statistics& player = *Player();
  EXPECT_EQ(player.lapTimeCounter(), 0.0f);
  EXPECT_EQ(player.currentLapTime, "00:00:00");
  // A clock standing still and written over shows its own time again a frame later.
  player.currentLapTime = "99:99:99";
  player.totalRaceTime.clear();
  Seconds(0.1);
  EXPECT_EQ(player.currentLapTime, "00:00:00");
  EXPECT_EQ(player.totalRaceTime, "00:00:00");
  // The race starts about 7 seconds in: 3 of delay, 3 numbers and the count's end.
  Seconds(5.4);
  EXPECT_NEAR(player.totalTimeCounter(), 0.5f, 0.1f);
  EXPECT_EQ(moltarra::MainManager::Instance()->totalTimeCounter, player.totalTimeCounter());
  EXPECT_EQ(player.totalRaceTime, RaceManager::FormatTime(player.totalTimeCounter()));
}

TEST_F(StatisticsTest, FirstLapBecomesTheBestTimeAndOnlyFasterLapsReplaceIt) {
  Statistics& player = StartAlone(RaceType::Circuit);
  std::string suffix = "TestTrack";  // the best lap is the track's
  Ride(player, -5, lap() + 2, 20);
  float first = store().GetFloat("BestTimeFloat" + suffix);
  EXPECT_GT(first, 10.0f);
  EXPECT_EQ(store().GetString("BestTime" + suffix), RaceManager::FormatTime(first));
  EXPECT_TRUE(Said("You have a new best time!"));

  Ride(player, lap() + 2, 2 * lap() + 2, 15);  // slower
  EXPECT_EQ(store().GetFloat("BestTimeFloat" + suffix), first);
  Ride(player, 2 * lap() + 2, 3 * lap() + 2, 40);  // faster
  EXPECT_LT(store().GetFloat("BestTimeFloat" + suffix), first);
}

TEST_F(StatisticsTest, CheckpointClockCountsDownGainsOncePerLapAndKnocksOutAtZero) {
  race().initialCheckpointTime = 10;
  Statistics& player = StartAlone(RaceType::Checkpoints);
  EXPECT_EQ(race().totalLaps, 1);
  ASSERT_EQ(player.checkpoints.size(), 2u);  // the two time checkpoints, not the speed trap
  float left = player.lapTimeCounter();
  EXPECT_LT(left, 10.0f);
  EXPECT_GT(left, 8.5f);

  engine::SceneObject& first = *player.checkpoints[0];
  player.HandleTriggerEntered(first);
  player.HandleTriggerEntered(first);
  EXPECT_EQ(player.checkpoint, 1);
  EXPECT_NEAR(player.lapTimeCounter(), left + 20, 1e-4);  // the test track's checkpoints give 20 s
  EXPECT_TRUE(Said("+ 00:20:00"));
  ASSERT_FALSE(sounds().playedSounds().empty());
  EXPECT_EQ(sounds().playedSounds().back().name, "checkpoint");

  Seconds(left + 20 - 0.2);
  EXPECT_FALSE(player.knockedOut);
  Seconds(0.4);
  EXPECT_TRUE(player.knockedOut);
  EXPECT_TRUE(race().raceKO);
  EXPECT_EQ(player.currentLapTime, "00:00:00");
}

TEST_F(StatisticsTest, CheckpointRaceKeepsItsClockAtTheEndOfTheLap) {
  Statistics& player = StartAlone(RaceType::Checkpoints);
  Ride(player, -5, lap() + 2, 60);
  EXPECT_TRUE(player.finishedRace);
  EXPECT_GT(player.lapTimeCounter(), 0.0f);
}

// The next path node counts as reached once the progress tracker's target comes within the
// register distance of it, measured in the target's own space.
TEST_F(StatisticsTest, APathNodeIsReachedWithinTheRegisterDistanceOfTheTarget) {
  Statistics& player = StartAlone(RaceType::Circuit);
  Ride(player, -5, 40, 20);
  player.GetComponent<moltarra::ProgressTracker>()->SetEnabled(false);  // the test places the target
  engine::Node& target = player.target->node();
  struct Case {
    float distance;  // metres in the world from the next node
    float scale;     // the target's size
    bool reached;
  };
  for (const Case& c : std::vector<Case>{{10.3f, 1, false},
                                         {10.01f, 1, false},
                                         {9.99f, 1, true},
                                         {3, 1, true},
                                         {40, 1, false},
                                         // In a target twice the size, 15 m in the world are 7.5 m.
                                         {15, 2, true},
                                         {25, 2, false}}) {
    int next = player.currentNodeNumber;
    glm::vec3 node = player.path[static_cast<size_t>(next)]->node().position();
    target.SetLocalScale(glm::vec3(c.scale));
    target.SetRotation(engine::math::Euler({0, 35, 0}));
    target.SetPosition(node + glm::normalize(glm::vec3(1, 0.2f, -2)) * c.distance);
    Frames(1);
    EXPECT_EQ(player.currentNodeNumber != next, c.reached) << c.distance << " m, scale " << c.scale;
  }
}

TEST_F(StatisticsTest, FlippedForFiveSecondsIsPutBackOneNodeBehind) {
  Statistics& player = StartAlone(RaceType::Circuit);
  Ride(player, -5, 60, 20);
  engine::SceneObject* behind = player.lastPassedNode.Get();
  ASSERT_NE(behind, nullptr);
  glm::vec3 where = player.node().position();
  auto lieOnSide = [&] { player.node().SetRotation(engine::math::Euler({0, 0, 90})); };

  lieOnSide();
  Seconds(4.9);
  player.node().SetRotation(glm::quat(1, 0, 0, 0));
  Frames(1);
  EXPECT_EQ(player.reviveTimer(), 0.0f);
  lieOnSide();
  Seconds(4.9);
  EXPECT_EQ(player.node().position(), where);  // the timer restarted

  lieOnSide();
  Seconds(0.2);
  glm::vec3 expected = behind->node().position() + glm::vec3(0, 2, 0);
  EXPECT_NEAR(glm::distance(player.node().position(), expected), 0.0f, 1e-4f);
}

// The racer's body made free to move at a set velocity (the test track's racers are
// kinematic and would read as standing still).
engine::RigidBody& Moving(Statistics& racer, const glm::vec3& velocity) {
  auto* body = racer.GetComponent<engine::RigidBody>();
  body->SetKinematic(false);
  body->SetUseGravity(false);
  body->SetVelocity(velocity);
  return *body;
}

TEST_F(StatisticsTest, RidingAgainstTheRouteFasterThanTenMphIsWrongWay) {
  Statistics& player = StartAlone(RaceType::Circuit);
  // Into the top straight, where the route ahead runs along +x (a yaw of 90 degrees,
  // clear of the wrap from 360 to 0 that the comparison of yaws does not allow for).
  Ride(player, -5, 100, 20);
  struct Case {
    float heading;  // degrees turned from the direction of travel
    float metresPerSecond;
    bool wrongWay;
    float pitch = 0;  // nose down, degrees
    float lean = 0;
  };
  for (const Case& c : std::vector<Case>{{180, 5.0f, true},   // 11.2 mph
                                         {180, 4.4f, false},  // 9.8 mph
                                         {125, 8.0f, true},
                                         {235, 8.0f, false},  // outside the band
                                         {0, 20.0f, false},
                                         {89, 20.0f, false},
                                         {100, 20.0f, false},
                                         {121, 20.0f, true},
                                         {229, 20.0f, true},
                                         // Only the heading counts: climbing, diving or leaning.
                                         {180, 20.0f, true, -70},
                                         {180, 20.0f, true, 89},
                                         {30, 20.0f, false, 89},
                                         {150, 20.0f, true, 40, 45},
                                         {60, 20.0f, false, -40, -45}}) {
    player.node().SetRotation(engine::math::Euler({c.pitch, 90 + c.heading, c.lean}));
    Moving(player, player.node().forward() * c.metresPerSecond);
    Frames(1);
    EXPECT_EQ(player.goingWrongway, c.wrongWay)
        << c.heading << " degrees at " << c.metresPerSecond << ", pitch " << c.pitch << ", lean " << c.lean;
  }
}

TEST_F(StatisticsTest, OnlyARollBeyondEightyDegreesEitherWayCountsAsFlipped) {
  Statistics& player = StartAlone(RaceType::Circuit);
  Ride(player, -5, 60, 20);
  struct Case {
    glm::vec3 euler;  // pitch, heading, roll
    bool flipped;
  };
  for (const Case& c : std::vector<Case>{{{0, 0, 60}, false},
                                         {{0, 0, -60}, false},
                                         {{0, 0, 79}, false},
                                         {{0, 0, 81}, true},
                                         {{0, 0, -81}, true},
                                         {{0, 0, 180}, true},
                                         {{30, 130, 85}, true},
                                         {{-30, 250, -70}, false},
                                         {{60, 45, 0}, false},
                                         {{0, 200, 120}, true}}) {
    player.node().SetRotation(glm::quat(1, 0, 0, 0));
    Frames(1);
    player.node().SetRotation(engine::math::Euler(c.euler));
    Frames(1);
    EXPECT_EQ(player.reviveTimer() > 0, c.flipped) << c.euler.x << ", " << c.euler.y << ", " << c.euler.z;
  }
}

TEST_F(StatisticsTest, WrongWayGoesByTheBodysSpeedNotTheRoundedSpeedometer) {
  Statistics& player = StartAlone(RaceType::Circuit);
  Ride(player, -5, 100, 20);
  moltarra::MainManager::Instance()->bRunning = true;
  auto* bike = player.object().AddComponent<moltarra::Motorbike_Controller>();
  bike->downforce = 0;
  player.node().SetRotation(engine::math::Euler({0, 270, 0}));  // against the top straight
  Moving(player, player.node().forward() * 4.6f);               // 10.29 mph
  Frames(2);
  ASSERT_EQ(bike->currentSpeed, 10.0f);  // whole miles per hour on the speedometer
  EXPECT_TRUE(player.goingWrongway);
}

TEST_F(StatisticsTest, SpeedTrapsAddTheSpeedOfThePassingRacer) {
  Statistics& player = StartAlone(RaceType::SpeedTrap);
  ASSERT_EQ(player.checkpoints.size(), 1u);
  Ride(player, -5, 60, 20);
  Moving(player, {0, 0, 38.9f});  // 87 mph
  player.HandleTriggerEntered(*player.checkpoints[0]);
  EXPECT_FLOAT_EQ(player.speedRecord, 87.0f);
  EXPECT_TRUE(Said("+ 87 mph"));
  player.HandleTriggerEntered(*player.checkpoints[0]);  // once per lap
  EXPECT_FLOAT_EQ(player.speedRecord, 87.0f);
}

TEST_F(StatisticsTest, TimeTrialLapsNeverEndAndTheBestLapMakesTheGhost) {
  race()._raceType = RaceType::TimeTrial;
  race().InitializeRace();
  race().StartRace();
  Statistics& player = *Player();
  float u = player.node().position().z;  // the start point behind the line
  float line = 0;
  auto lapAt = [&](float speed) {
    line += lap();
    Ride(player, u, line + 2, speed);
    u = line + 2;
    Frames(1);
  };
  lapAt(30);
  engine::SceneObject* first = race().activeGhostCar.Get();
  ASSERT_NE(first, nullptr);
  float best = player.currentBestTime();
  lapAt(40);
  EXPECT_LT(player.currentBestTime(), best);
  EXPECT_NE(race().activeGhostCar.Get(), first);
  best = player.currentBestTime();
  lapAt(20);
  EXPECT_EQ(player.currentBestTime(), best);
  EXPECT_EQ(player.lap, 4);
  EXPECT_FALSE(player.finishedRace);
  EXPECT_EQ(race().activeGhostCar->name(), "Ghost");
}

TEST_F(StatisticsTest, OutsideARaceSceneTheRacerKeepsNoScore) {
  engine::SceneObject* racerTemplate = &Object("Templates/Opponent A");
  engine::Destroy(&race().object());
  Frames(1);
  engine::SceneObject* shown = engine::Instantiate(*racerTemplate);
  auto* stats = shown->GetComponent<Statistics>();
  EXPECT_FALSE(stats->enabled());
  EXPECT_FALSE(shown->GetComponent<moltarra::ProgressTracker>()->enabled());
  EXPECT_FALSE(stats->target);
}

class KnockoutTest : public StatisticsTest {
 protected:
  // Four racers ridden to different places along the first straight, and ranked.
  void SetUp() override {
    StatisticsTest::SetUp();
    race()._raceType = RaceType::LapKnockout;
    race().totalRacers = 4;
    race().StartGame();
    racers = Racers();
    ASSERT_EQ(racers.size(), 4u);
    for (size_t i = 0; i < racers.size(); ++i) {
      Ride(*racers[i], racers[i]->node().position().z, 80.0f - 20.0f * static_cast<float>(i), 30);
    }
    Seconds(1);
    for (size_t i = 0; i < racers.size(); ++i) ASSERT_EQ(racers[i]->rank, static_cast<int>(i) + 1);
  }
  std::vector<Statistics*> racers;
};

TEST_F(KnockoutTest, SecondToLastCompletingALapKnocksOutTheLast) {
  EXPECT_EQ(race().totalLaps, 3);
  racers[1]->NewLap();  // second place: nobody goes
  EXPECT_EQ(ranking().currentRacers, 4);
  racers[2]->NewLap();
  EXPECT_TRUE(racers[3]->knockedOut);
  EXPECT_EQ(ranking().currentRacers, 3);

  // With three racers left, the trigger is the racer ranked 2.
  racers[2]->NewLap();
  EXPECT_EQ(ranking().currentRacers, 3);
  racers[1]->NewLap();
  EXPECT_TRUE(racers[2]->knockedOut);
  EXPECT_EQ(ranking().currentRacers, 2);
}

TEST_F(KnockoutTest, AKnockedOutRacerRidesOnWithoutCountingLapsOrRespawns) {
  Statistics& out = *racers[3];
  race().KnockoutRacer(out.object());
  ASSERT_TRUE(out.knockedOut);

  // Its line crossings count no lap, and as the new second to last it would have knocked
  // out the racer ranked last among those still racing.
  for (int crossing = 0; crossing < 3; ++crossing) out.NewLap();
  EXPECT_EQ(out.lap, 1);
  EXPECT_EQ(ranking().currentRacers, 3);
  for (Statistics* racer : racers) EXPECT_EQ(racer->knockedOut, racer == &out) << racer->object().name();

  // Put back on the track, it is not counted as a racer's respawn and stays a ghost.
  race().RespawnRacer(out.object(), Object("Track/Path/003"), 3);
  EXPECT_EQ(out.respawns(), 0);
  EXPECT_EQ(out.node().position(), Object("Track/Path/003").node().position() + glm::vec3(0, 2, 0));
  race().RespawnRacer(racers[0]->object(), Object("Track/Path/010"), 3);
  EXPECT_EQ(racers[0]->respawns(), 1);
  Seconds(4);
  const int ignore = engine::Layers::Index("IgnoreCollision");
  for (engine::Node* part : out.node().children()) EXPECT_EQ(part->object().layer(), ignore);
  for (engine::Node* part : racers[0]->node().children()) EXPECT_EQ(part->object().layer(), 0);
}

TEST_F(StatisticsTest, LapsRiddenAfterTheFinishLeaveTheBestTimeAlone) {
  Statistics& player = StartAlone(RaceType::Circuit);
  race().totalLaps = 1;
  Ride(player, -5, lap() + 2, 30);
  ASSERT_TRUE(player.finishedRace);
  const std::string suffix = "TestTrack";
  const float best = store().GetFloat("BestTimeFloat" + suffix);
  ASSERT_GT(best, 10.0f);
  // The computer rides the player's bike on; its laps are nobody's times.
  Ride(player, lap() + 2, 2 * lap() + 2, 30);
  EXPECT_EQ(store().GetFloat("BestTimeFloat" + suffix), best);
  EXPECT_EQ(store().GetString("BestTime" + suffix), RaceManager::FormatTime(best));
  EXPECT_EQ(player.lap, 1);
}

}  // namespace
