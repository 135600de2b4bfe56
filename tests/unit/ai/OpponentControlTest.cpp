#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ai/OpponentControl.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/physics/RigidBody.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"
#include "support/PhysicsTestVehicle.h"
#include "support/VehicleWorld.h"
#include "track/ProgressTracker.h"
#include "track/Statistics.h"
#include "track/WaypointCircuit.h"
#include "vehicles/Motorbike_Controller.h"
#include "vehicles/PlayerControl.h"

namespace {

using moltarra::Motorbike_Controller;
using moltarra::OpponentControl;
using moltarra::RaceManager;
using moltarra::Statistics;

// A flat ground with a long loop of route and path nodes (up the z axis from the origin,
// back along x = 60), a race manager, and the shipped opponent bike to drive on it.
class OpponentTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    testing_support::StartShellRunning();
    testing_support::MakeGround(0, 1200);
    engine::SceneObject* track = engine::CreateObject("Track");
    engine::SceneObject* route = engine::CreateObject("Route", &track->node());
    route->SetActive(false);
    auto* circuit = route->AddComponent<moltarra::WaypointCircuit>();
    engine::SceneObject* path = engine::CreateObject("Path", &track->node());
    for (glm::vec3 p : Loop()) {
      engine::SceneObject* waypoint = engine::CreateObject("R", &route->node());
      waypoint->node().SetPosition(p);
      circuit->waypointList.items.emplace_back(waypoint);
      engine::CreateObject("P", &path->node())->node().SetPosition(p + glm::vec3(0, 0, 10));
    }
    route->SetActive(true);
    engine::SceneObject* holder = engine::CreateObject("Race_Manager");
    race = holder->AddComponent<RaceManager>();
    race->pathContainer = path;
    race->ConfigureNodes();
    race->raceStarted = true;
  }
  static std::vector<glm::vec3> Loop() {
    std::vector<glm::vec3> points;
    for (float z = 0; z < 400; z += 20) points.push_back({0, 0, z});
    for (float z = 400; z > 0; z -= 20) points.push_back({60, 0, z});
    return points;
  }

  // The shipped opponent bike, standing still on the ground, its driver on board.
  OpponentControl& Opponent(const glm::vec3& at, bool drive = true) {
    engine::SceneObject* bike = testing_support::SpawnVehicle("Opponents/Rival", at);
    if (!bike->GetComponent<OpponentControl>()) bike->AddComponent<OpponentControl>();
    auto* driver = bike->GetComponent<OpponentControl>();
    driver->maxWanderDistance = 0;
    Frames(2);  // the bike sets itself up, held by its brakes until the race lets it go
    Controller(*driver).controllable = drive;
    return *driver;
  }
  static Motorbike_Controller& Controller(OpponentControl& driver) {
    return *driver.GetComponent<Motorbike_Controller>();
  }
  static float ForwardSpeed(OpponentControl& driver) { return testing_support::ForwardSpeed(driver.object()); }

  RaceManager* race = nullptr;
};

// Facing a wall 6 m away the driver brakes, backs off with mirrored steering and, once
// the wall is more than 8 m ahead, drives at it again.
TEST_F(OpponentTest, BacksAwayFromAWallAndDrivesOnOnceItIsFarEnough) {
  testing_support::MakeBlock("Wall", {0, 1.5f, 7}, {40, 3, 1});  // its face 6.5 m ahead
  OpponentControl& driver = Opponent({0, 0, 0});
  Motorbike_Controller& bike = Controller(driver);
  bool reversed = false, drovePastEight = false, forwardAgain = false;
  float nearest = 100;
  for (int frame = 0; frame < 60 * 20 && !forwardAgain; ++frame) {
    Frames(1);
    float gap = 6.5f - driver.node().position().z;
    nearest = std::min(nearest, gap);
    if (bike.reversing && ForwardSpeed(driver) < -0.5f) reversed = true;
    if (reversed && gap > 8.2f) drovePastEight = true;
    if (drovePastEight && !driver.shouldBrake() && ForwardSpeed(driver) > 0.5f) forwardAgain = true;
  }
  EXPECT_TRUE(reversed);
  EXPECT_TRUE(drovePastEight);
  EXPECT_TRUE(forwardAgain);
  EXPECT_GT(nearest, 0.5f) << "the bike ran into the wall";

  // Rolling backwards the steering is mirrored; braking for an obstacle overrides the pedals.
  bike.reversing = true;
  driver.FeedInput(0.5f, 0.5f, 0.3f);
  EXPECT_NEAR(bike.steerInput, -(driver.avoidanceSteer() + 0.3f), 1e-6f);
  bike.reversing = false;
  driver.FeedInput(-0.4f, -0.4f, 2);
  EXPECT_EQ(bike.steerInput, 1);
  EXPECT_EQ(bike.motorInput, 0);  // a negative demand is brake, never throttle
  EXPECT_FLOAT_EQ(bike.brakeInput, driver.shouldBrake() ? 1.0f : 0.4f);
}

// A racer moved to "IgnoreCollision" (knocked out) is not an obstacle: a straight-ahead
// hit on it keeps the driver's last decision, and the driver rides through it.
TEST_F(OpponentTest, RacersOnIgnoreCollisionAreNoObstacle) {
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "parked racer knocked out" : "parked racer in the race");
    OpponentControl& parked = Opponent({0, 0, 5}, false);
    parked.SetEnabled(false);
    if (ignored) RaceManager::ChangeLayer(parked.node(), "IgnoreCollision");
    OpponentControl& driver = Opponent({0, 0, 0});
    bool braked = false;
    for (int frame = 0; frame < 60 * 4; ++frame) {
      Frames(1);
      braked = braked || driver.shouldBrake();
    }
    EXPECT_EQ(braked, !ignored);
    if (ignored) {
      EXPECT_GT(driver.node().position().z, 10) << "rode through the knocked-out racer";
    }
    engine::Destroy(&parked.object());
    engine::Destroy(&driver.object());
    Frames(1);
  }
}

TEST_F(OpponentTest, RequiredSpeedFallsWithTheBendAheadAndSteersFullLockBehind) {
  OpponentControl& driver = Opponent({0, 0, 0}, false);
  driver.GetComponent<moltarra::ProgressTracker>()->SetEnabled(false);
  engine::Node& aim = driver.GetComponent<Statistics>()->target->node();
  Frames(30);  // standing still, not spinning
  float top = Controller(driver).topSpeed;

  aim.SetWorldPose({0, 0, 20}, engine::math::Euler({0, 22.5f, 0}));
  Frames(1);
  EXPECT_NEAR(driver.aproachingAngle(), 22.5f, 0.5f);
  EXPECT_NEAR(driver.requiredSpeed(), 0.65f * top, 0.01f * top);

  aim.SetWorldPose({0, 0, 20}, engine::math::Euler({0, 90, 0}));
  Frames(1);
  EXPECT_NEAR(driver.requiredSpeed(), 0.3f * top, 0.01f * top);

  aim.SetWorldPose({-10, 0, -10}, glm::quat(1, 0, 0, 0));  // behind on the left
  Frames(1);
  EXPECT_NEAR(driver.targetAngle(), -135, 1);
  EXPECT_EQ(driver.newSteer(), -1);
}

TEST_F(OpponentTest, StuckForTenSecondsOfRaceIsPutBackAtTheLastPassedNode) {
  OpponentControl& driver = Opponent({20, 0, 0}, false);  // held by its brakes
  engine::SceneObject& racer = driver.object();
  glm::vec3 node = driver.GetComponent<Statistics>()->lastPassedNode->node().position();
  race->raceStarted = false;
  Seconds(12);
  EXPECT_EQ(driver.stuckTimer(), 0);
  race->raceStarted = true;
  Seconds(6);
  // Going faster than 5 mph starts the count again.
  racer.GetComponent<engine::RigidBody>()->SetVelocity({0, 0, 6});
  Frames(1);
  EXPECT_EQ(driver.stuckTimer(), 0);
  while (driver.stuckTimer() == 0) Frames(1);  // until the brakes hold it again
  Seconds(9.7);
  EXPECT_GT(glm::distance(racer.node().position(), node), 10) << "respawned too early";
  Seconds(0.4);
  EXPECT_LT(glm::distance(racer.node().position(), node + glm::vec3(0, 2, 0)), 0.5f);
  EXPECT_LT(driver.stuckTimer(), 0.5f);
}

// The shell leaves its running state for the title and for the player's result popup; the
// bikes stand still on the title, but behind the result the others race on to the line.
TEST_F(OpponentTest, TheRaceBehindThePlayersResultGoesOn) {
  struct Case {
    const char* when;
    bool running, started, completed, knockedOut, rides;
  } cases[] = {
      {"racing", true, true, false, false, true},
      {"on the title before the start", false, false, false, false, false},
      {"after the player's finish", false, true, true, false, true},
      {"after the player's knockout", false, true, false, true, true},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    OpponentControl& driver = Opponent({x += 20, 0, 0});
    auto& shell = *moltarra::MainManager::Instance();
    shell.bRunning = c.running;
    race->raceStarted = c.started;
    race->raceCompleted = c.completed;
    race->raceKO = c.knockedOut;
    Seconds(3);
    if (c.rides) {
      EXPECT_GT(ForwardSpeed(driver), 8);
    } else {
      EXPECT_LT(std::abs(ForwardSpeed(driver)), 0.5f);
    }
    shell.bRunning = true;
    engine::Destroy(&driver.object());
    Frames(1);
  }
}

// A racer put back on the track rides as a ghost for 3 s, and beyond that for as long as
// another racer is within 3 m: two racers put back at one node would otherwise turn solid
// inside each other and lock together.
TEST_F(OpponentTest, ARacerPutBackStaysAGhostUntilNoOtherRacerIsInIt) {
  const int ghost = engine::Layers::Index("IgnoreCollision");
  auto layer = [](OpponentControl& driver) { return driver.node().children().front()->object().layer(); };
  OpponentControl& first = Opponent({20, 0, 0}, false);  // held by their brakes
  OpponentControl& second = Opponent({40, 0, 0}, false);
  OpponentControl& alone = Opponent({-40, 0, 100}, false);
  engine::SceneObject& node = *first.GetComponent<Statistics>()->lastPassedNode;
  race->RespawnRacer(first.object(), node, 3);
  race->RespawnRacer(second.object(), node, 3);
  engine::SceneObject* farNode = engine::CreateObject("Far Node");
  farNode->node().SetPosition({60, 0, 200});
  race->RespawnRacer(alone.object(), *farNode, 3);
  Seconds(2.9);
  EXPECT_EQ(layer(first), ghost);
  EXPECT_EQ(layer(alone), ghost);
  Seconds(0.3);
  EXPECT_NE(layer(alone), ghost) << "a racer with nobody near is solid after 3 s";
  EXPECT_EQ(layer(first), ghost);
  EXPECT_EQ(layer(second), ghost);
  Seconds(5);
  EXPECT_EQ(layer(first), ghost);
  second.node().SetPosition(node.node().position() + glm::vec3(10, 0, 0));
  Seconds(0.3);
  EXPECT_NE(layer(first), ghost);
  EXPECT_NE(layer(second), ghost);
}

// Rocking to and fro in front of a barrier is never slow for long but gets nowhere: 20 s
// without reaching a new path node count as stuck too.
TEST_F(OpponentTest, NoNewPathNodeForTwentySecondsIsStuckToo) {
  OpponentControl& driver = Opponent({20, 0, 0}, false);
  engine::SceneObject& racer = driver.object();
  auto* body = racer.GetComponent<engine::RigidBody>();
  const glm::vec3 spot{20, 0, 0};
  double start = engine().time().time();
  double respawnedAfter = -1;
  while (engine().time().time() - start < 25) {
    racer.node().SetPosition(spot);
    body->SetVelocity({4, 0, 0});  // about 9 mph, and going nowhere
    Frames(1);
    EXPECT_EQ(driver.stuckTimer(), 0);
    if (glm::distance(racer.node().position(), spot) > 5) {
      respawnedAfter = engine().time().time() - start;
      break;
    }
  }
  EXPECT_NEAR(respawnedAfter, OpponentControl::kNoProgressSeconds, 0.2);
}

// The player's vehicle carries its computer driver switched off: AIMode switches the
// player's input off and the driver on, PlayerMode the other way round; a vehicle
// without a driver of its own gets a new one with the driver's defaults.
TEST_F(OpponentTest, TheComputerTakesOverThePlayersVehicleAndHandsItBack) {
  engine::SceneObject* vehicle = testing_support::SpawnVehicle("PlayerVehicles/Vexl", {0, 0, 0});
  Frames(1);
  auto* player = vehicle->GetComponent<moltarra::PlayerControl>();
  auto* stats = vehicle->GetComponent<Statistics>();
  ASSERT_NE(player, nullptr);
  auto* driver = vehicle->GetComponent<OpponentControl>();
  ASSERT_NE(driver, nullptr);
  EXPECT_FALSE(driver->enabled());
  stats->AIMode();
  EXPECT_FALSE(player->enabled());
  EXPECT_TRUE(driver->enabled());
  stats->PlayerMode();
  EXPECT_TRUE(player->enabled());
  EXPECT_FALSE(driver->enabled());

  engine::Destroy(driver);
  Frames(1);
  stats->AIMode();
  auto* added = vehicle->GetComponent<OpponentControl>();
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->enabled());
  EXPECT_EQ(added->maxWanderDistance, 10);
  EXPECT_EQ(added->cautionSpeed, 0.3f);

  // A knocked-out racer no longer slows down for the bends.
  race->KnockoutRacer(*vehicle);
  EXPECT_EQ(added->cautionSpeed, 1);
}

TEST_F(OpponentTest, WanderStaysWithinItsLimit) {
  std::set<float> limits;
  for (int i = 0; i < 60; ++i) {
    engine::SceneObject* holder = engine::CreateObject("Driver");
    auto* driver = holder->AddComponent<OpponentControl>();
    driver->randomMaxWanderDistance = true;
    driver->randomWanderRate = true;
    Frames(1);
    EXPECT_EQ(driver->maxWanderDistance, std::floor(driver->maxWanderDistance));
    EXPECT_GE(driver->maxWanderDistance, 0);
    EXPECT_LE(driver->maxWanderDistance, 19);
    EXPECT_GE(driver->wanderRate, 0.01f);
    EXPECT_LE(driver->wanderRate, 0.2f);
    EXPECT_GE(driver->randomValue(), 0);
    EXPECT_LE(driver->randomValue(), 100);
    limits.insert(driver->maxWanderDistance);
    engine::Destroy(holder);
  }
  EXPECT_GT(limits.size(), 8u);

  for (float limit : {0.0f, 10.0f}) {
    OpponentControl& driver = Opponent({0, 0, 0}, false);
    driver.GetComponent<moltarra::ProgressTracker>()->SetEnabled(false);
    engine::Node& aim = driver.GetComponent<Statistics>()->target->node();
    aim.SetWorldPose({0, 0, 20}, glm::quat(1, 0, 0, 0));
    driver.maxWanderDistance = limit;
    driver.wanderRate = 0.2f;
    float widest = 0;
    for (int frame = 0; frame < 60 * 30; ++frame) {
      Frames(1);
      widest = std::max(widest, glm::distance(driver.offsetTargetPos(), aim.position()));
      // The aim point strays only sideways, along the target node's right.
      EXPECT_NEAR(driver.offsetTargetPos().z, 20, 1e-4f);
    }
    EXPECT_LE(widest, limit + 0.01f);
    if (limit > 0) {
      EXPECT_GT(widest, 2) << "the aim point never wandered";
    } else {
      EXPECT_EQ(widest, 0);
    }
    engine::Destroy(&driver.object());
    Frames(1);
  }
}

}  // namespace
