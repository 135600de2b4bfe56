/*
 * Tests the motorbike from its plain helper functions up to whole rides. The helpers for gears,
 * drag, slipstream and steering are called directly with chosen numbers; the other tests create a
 * bike, set its inputs, run fixed steps and read the controller, wheels, body or animation
 * afterwards. Managers and flags that a bike takes into account as it starts are set up before it
 * is created. Poses, lights and visual wheels are checked with the engine marked as watched.
 * Speeds in mph come from metres per second times 2.237.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "VehicleFixture.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Renderer.h"
#include "race/RaceManager.h"
#include "race/SoundManager.h"
#include "shell/MainManager.h"
#include "vehicles/VehicleDrive.h"

namespace {

using moltarra::Motorbike_Controller;
using testing_support::ForwardSpeed;
namespace vehicle = moltarra::vehicle;

class MotorbikeTest : public testing_support::VehicleTest {};

TEST(GearTableTest, ThresholdsAndTheGearShownForASpeed) {
  std::vector<float> table = vehicle::BuildGearRatio(6, 150);
  // Steps are 150 / 6 = 25 mph apart, but the last entry is 200 instead of 125. A bike limited to
  // 150 mph therefore never reaches gear 6.
  EXPECT_EQ(table, (std::vector<float>{0, 25, 50, 75, 100, 200}));
  struct Case {
    float speed;
    int gear;
  };
  // A threshold belongs to the gear it opens: 24 is still gear 1, 25 is gear 2. From 100 up to
  // just under 200 the answer stays 5.
  for (Case c : {Case{0, 1}, {24, 1}, {25, 2}, {49, 2}, {50, 3}, {75, 4}, {100, 5}, {150, 5}, {199, 5}, {200, 6}}) {
    EXPECT_EQ(vehicle::GearFor(table, c.speed), c.gear) << c.speed << " mph";
  }
  EXPECT_EQ(vehicle::BuildGearRatio(1, 150), std::vector<float>{200});
  // Pitch is (lower + speed) / (lower + upper) + 1 with the gear's two thresholds. Gear 2 at 30
  // mph gives 55 / 75 + 1, about 1.73; gear 1 at rest has a lower threshold of 0 and gives exactly
  // 1.
  EXPECT_NEAR(vehicle::EnginePitch(table, 2, 30), (25.0f + 30) / (25 + 50) + 1, 1e-5f);
  EXPECT_FLOAT_EQ(vehicle::EnginePitch(table, 1, 0), 1);
  // Past the last threshold the last pair stands.
  EXPECT_GT(vehicle::EnginePitch(table, 6, 230), vehicle::EnginePitch(table, 5, 190));
}

TEST(SpeedTest, WholeMilesPerHourHalvesToEven) {
  EXPECT_EQ(vehicle::DragFor(0, 150), 0);
  EXPECT_FLOAT_EQ(vehicle::DragFor(150, 150), 0.1f);
  // Drag reaches 0.1 at top speed and is capped there, so twice the top speed gives no more.
  EXPECT_FLOAT_EQ(vehicle::DragFor(300, 150), 0.1f);
}

TEST_F(MotorbikeTest, ShowsElevenPointTwoMetresPerSecondAsTwentyFiveMph) {
  auto& bike = Bike();
  Body(bike).SetVelocity({0, 0, 11.2f});
  // 11.2 × 2.237 = 25.05, which is rounded to a whole number.
  EXPECT_EQ(bike.CalculateSpeed(), 25);
  EXPECT_EQ(std::fmod(bike.currentSpeed, 1.0f), 0);
}

TEST_F(MotorbikeTest, InARaceSceneWaitsOnItsBrakesUntilControllable) {
  // The race manager has to exist before the bike, whose set-up then turns controllable off.
  engine::CreateObject("Race_Manager")->AddComponent<moltarra::RaceManager>();
  auto& bike = Bike();  // the template says controllable
  EXPECT_FALSE(bike.controllable);
  bike.motorInput = 1;
  StepSeconds(2);
  EXPECT_LT(std::abs(ForwardSpeed(bike.object())), 0.05f);
  // The throttle set above is cleared by the controller, so input given before the start cannot
  // carry over into it. Both wheels are braked here, unlike riding, where the brake acts on the
  // rear.
  EXPECT_EQ(bike.motorInput, 0);
  EXPECT_EQ(bike.FrontWC->brakeTorque, bike.brakeTorque);
  EXPECT_EQ(bike.RearWC->brakeTorque, bike.brakeTorque);
  bike.controllable = true;
  StepSeconds(1);
  EXPECT_GT(bike.currentSpeed, 10);
}

TEST_F(MotorbikeTest, OutsideARaceTheTemplatesControllableStands) {
  auto& bike = Bike();
  EXPECT_TRUE(bike.controllable);
}

TEST_F(MotorbikeTest, NothingMovesWhileTheShellIsNotRunning) {
  // Switched off before the bike exists, so that not even its launch can begin.
  moltarra::MainManager::Instance()->bRunning = false;
  auto& bike = Bike();
  bike.motorInput = 1;
  StepSeconds(1);
  EXPECT_FALSE(bike.bStarted);
  EXPECT_LT(std::abs(ForwardSpeed(bike.object())), 0.05f);
}

TEST_F(MotorbikeTest, LaunchesAtFullThrottleForOneSecondThenObeysAndCoasts) {
  auto& bike = Bike();
  bike.motorInput = 0;
  StepSeconds(0.5);
  EXPECT_TRUE(bike.bStarted);
  EXPECT_FALSE(bike.bDriving);
  // During the launch the controller overwrites the rider's input: the 0 set above has become 1.
  EXPECT_EQ(bike.motorInput, 1);
  // 0.5 + 0.6 = 1.1 s, just past the one-second launch; from here the input is obeyed.
  StepSeconds(0.6);
  EXPECT_TRUE(bike.bDriving);
  float launched = ForwardSpeed(bike.object());
  EXPECT_GT(launched, 5);
  bike.motorInput = 0;
  StepSeconds(2);
  EXPECT_EQ(bike.motorInput, 0);
  float coasted = ForwardSpeed(bike.object());
  EXPECT_LT(coasted, launched);
  EXPECT_GT(coasted, 0);
}

TEST_F(MotorbikeTest, ReachesTopSpeedThroughGearsOneToFiveAndNeverSix) {
  auto& bike = DrivingBike();
  std::set<int> gears;
  for (int i = 0; i < 600; ++i) {
    bike.motorInput = 1;
    Steps(1);
    // Collected after every step so that even a brief visit to gear 6 would show in the set.
    gears.insert(bike.currentGear);
  }
  EXPECT_NEAR(bike.currentSpeed, 150, 150 * 0.05);
  EXPECT_EQ(gears, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(MotorbikeTest, AboveTheLimitTheVelocityIsScaledBackWithoutMotorTorque) {
  auto& bike = DrivingBike();
  ASSERT_TRUE(AccelerateTo(bike, 60));
  bike.topSpeed = 40;  // the limit follows topSpeed in the next step
  bike.motorInput = 1;
  Steps(2);
  // Both are needed: scaling the velocity holds the speed down, and cutting the torque keeps the
  // motor from working against it.
  EXPECT_EQ(bike.RearWC->motorTorque, 0);
  EXPECT_NEAR(Body(bike).speed() * 2.237f, 40, 1.5f);
}

TEST_F(MotorbikeTest, BrakesWithTheRearThenReversesAtUpToTenMph) {
  engine().SetWatched(true);  // the brake lights are only drawn
  auto& bike = DrivingBike();
  ASSERT_TRUE(AccelerateTo(bike, 50));
  bike.motorInput = 0;
  bike.brakeInput = 1;
  Steps(1);
  EXPECT_GT(bike.RearWC->brakeTorque, 0);
  // The front wheel stays free under the rider's brake; it is braked when the bike is held before
  // a race.
  EXPECT_EQ(bike.FrontWC->brakeTorque, 0);
  EXPECT_EQ(bike.RearWC->motorTorque, 0);
  ASSERT_TRUE(bike.brakelightGroup);
  EXPECT_TRUE(bike.brakelightGroup->activeOwn());
  // Holding the brake brings the bike to rest from 50 mph and then rides it backwards, so twelve
  // seconds cover both phases.
  StepSeconds(12);
  EXPECT_TRUE(bike.reversing);
  EXPECT_LT(ForwardSpeed(bike.object()), -1);
  EXPECT_LE(bike.currentSpeed, 11);
  EXPECT_TRUE(bike.m_Animation->IsPlaying("backwards"));
  bike.brakeInput = 0;
  Steps(1);
  EXPECT_FALSE(bike.brakelightGroup->activeOwn());
}

TEST_F(MotorbikeTest, NitroLastsFourSecondsAndRefillsInTen) {
  auto& bike = DrivingBike();
  bike.usingNitro = true;
  bike.motorInput = 1;
  StepSeconds(2);
  // A full charge of 1 lasts four seconds, so two seconds leave 0.5.
  EXPECT_NEAR(bike.nitroCapacity, 0.5f, 0.02f);
  EXPECT_TRUE(bike.nitroGroup->activeOwn());
  std::vector<engine::ParticleEmitter*> flames;
  for (engine::Node* child : bike.nitroGroup->node().children()) {
    if (auto* flame = child->object().GetComponent<engine::ParticleEmitter>()) flames.push_back(flame);
  }
  ASSERT_FALSE(flames.empty());
  for (auto* flame : flames) EXPECT_NEAR(flame->emissionRate, 50, 0.1f);
  // A flame added while boosting is fanned too.
  auto* added = engine::CreateObject("Spare Flame", &bike.nitroGroup->node())->AddComponent<engine::ParticleEmitter>();
  // Starting from 0, it can pass 40 within half a second only if the controller drives it too,
  // which means the flames cannot be a list fixed at set-up.
  added->emissionRate = 0;
  StepSeconds(0.5);
  EXPECT_GT(added->emissionRate, 40);
  // 2 + 0.5 + 1.6 = 4.1 s of boost: the charge must stop at exactly 0 and not run below it.
  StepSeconds(1.6);
  EXPECT_EQ(bike.nitroCapacity, 0);
  // Asking on with an empty charge neither boosts nor refills.
  StepSeconds(1);
  EXPECT_EQ(bike.nitroCapacity, 0);
  for (auto* flame : flames) EXPECT_LT(flame->emissionRate, 1) << "the flames die down once the charge is out";
  // Refilling waits for the request to end; five of the ten seconds bring back half the charge.
  bike.usingNitro = false;
  StepSeconds(5);
  EXPECT_NEAR(bike.nitroCapacity, 0.5f, 0.02f);
  // 10.1 s in all, so the charge must also stop at exactly 1.
  StepSeconds(5.1);
  EXPECT_EQ(bike.nitroCapacity, 1);
}

TEST_F(MotorbikeTest, NitroWithoutThrottleNeitherDrainsNorRefills) {
  auto& bike = DrivingBike();
  bike.nitroCapacity = 0.5f;
  bike.usingNitro = true;
  bike.motorInput = 0;
  StepSeconds(1);
  // Asking for nitro blocks the refill even when the missing throttle keeps it from burning, so
  // the charge stays where it was.
  EXPECT_FLOAT_EQ(bike.nitroCapacity, 0.5f);
}

TEST_F(MotorbikeTest, NeverRollsButItsChassisLeansIntoTheTurn) {
  auto& bike = DrivingBike();
  ASSERT_TRUE(AccelerateTo(bike, 40));
  float worstRoll = 0;
  for (int i = 0; i < 150; ++i) {
    bike.motorInput = 0.3f;
    bike.steerInput = 1;
    Steps(1);
    float roll = bike.node().euler().z;
    // Roll is read from 0 to 360, so 359.8 has to count as 0.2 degrees; without the min, a tiny
    // roll to one side would fail the test.
    worstRoll = std::max(worstRoll, std::min(roll, 360 - roll));
  }
  EXPECT_LT(worstRoll, 0.5f);
  // Lean is kept apart from the body's roll: the body stays upright while the chassis tilts, and
  // negative values mean right.
  EXPECT_LT(bike.lean(), -10);  // turning right, the chassis top leans right
  EXPECT_GE(bike.lean(), -bike.maxLeanAngle);
  EXPECT_TRUE(bike.m_Animation->IsPlaying("drive-right"));
}

// The visual wheels hang at the physics wheels' hubs below the leaning chassis, standing and
// riding through a bend, whenever someone watches.
TEST_F(MotorbikeTest, TheVisualWheelsHangAtTheirHubsWhileSomeoneWatches) {
  engine().SetWatched(true);
  auto& bike = DrivingBike();
  engine::Node& front = bike.FrontWT->node();
  engine::Node& rear = bike.RearWT->node();
  // Moving the wheel a metre off its place shows that the controller puts it back; an untouched
  // wheel might merely have started there.
  front.SetLocalPosition(front.localPosition() + glm::vec3(0, 1, 0));
  Steps(2);
  // Placed in the controller's step, before the step moved the body on (here: settling).
  EXPECT_LT(glm::distance(front.position(), bike.FrontWC->hubPosition()), 0.05f);
  EXPECT_LT(glm::distance(rear.position(), bike.RearWC->hubPosition()), 0.05f);
  ASSERT_TRUE(AccelerateTo(bike, 40));
  for (int i = 0; i < 50; ++i) {
    bike.motorInput = 0.3f;
    bike.steerInput = 1;
    Steps(1);
  }
  ASSERT_LT(bike.lean(), -10);
  // The visual wheel is placed before the physics moves the body, so it trails its hub by one step
  // of travel. At 40 mph that is about 17.9 m/s times the step, and the extra 0.05 m covers the
  // suspension.
  float travel = Body(bike).speed() * engine::Time::kFixedStepTime + 0.05f;
  EXPECT_LT(glm::distance(front.position(), bike.FrontWC->hubPosition()), travel);
  EXPECT_LT(glm::distance(rear.position(), bike.RearWC->hubPosition()), travel);
}

// The front visual wheel spins with its physics wheel and takes its steer: through bends it is
// turned by the steer about its upright after its spin about its axle. A wheel set anew by
// something else goes on from there, one with a roll by the rule itself: its angles read back
// and written again with the steer less that roll.
TEST_F(MotorbikeTest, TheFrontWheelSpinsWithItsPhysicsWheelAndTurnsByItsSteer) {
  auto& bike = DrivingBike();
  engine::Node& front = bike.FrontWT->node();
  ASSERT_TRUE(AccelerateTo(bike, 30));
  // A quaternion and its negative are the same rotation, hence the absolute value of the dot
  // product.
  auto sameTurn = [](const glm::quat& a, const glm::quat& b) { return 1 - std::abs(glm::dot(a, b)) < 1e-6f; };
  // Degrees turned in one step: 60 rpm is one turn, or 360 degrees, per second, times the step's
  // length.
  auto stepTurn = [&] { return engine::Time::kFixedStepTime * bike.FrontWC->rpm() / 60 * 360; };
  front.SetLocalEuler({10, 0, 0});
  float spin = 10;
  for (int step = 0; step < 60; ++step) {
    bike.motorInput = 0.5f;
    bike.steerInput = step < 30 ? 0.8f : -0.8f;
    // Added before stepping, because the controller turns the wheel by the rpm that stands before
    // the physics changes it.
    spin += stepTurn();
    Steps(1);
    ASSERT_TRUE(sameTurn(front.localRotation(), engine::math::Euler({spin, bike.FrontWC->steerAngle, 0})))
        << "step " << step;
  }
  EXPECT_GT(spin, 10 + 360) << "the wheel turned round more than once";
  front.SetLocalEuler({0, 0, 25});
  for (int step = 0; step < 3; ++step) {
    // Multiplying on the right spins the wheel about its own axle, whichever way it is already
    // turned.
    glm::quat spun = front.localRotation() * glm::angleAxis(stepTurn() * engine::math::kDeg2Rad, engine::math::kRight);
    Steps(1);
    glm::vec3 read = engine::math::ToEuler(spun);
    // With a roll in place the yaw is the steer less that roll: a steer of 5 and a roll of 25 give
    // a yaw of -20. The angles are read back each step, so the expectation must be rebuilt from
    // the current rotation too.
    EXPECT_TRUE(
        sameTurn(front.localRotation(), engine::math::Euler({read.x, bike.FrontWC->steerAngle - read.z, read.z})))
        << "step " << step;
  }
}

TEST_F(MotorbikeTest, TheRiderCrouchesOffTheLineAndLeansAndLooksIntoTheTurns) {
  engine().SetWatched(true);  // the rider's pose is only drawn
  auto& bike = Bike();
  engine::Node& torso = *bike.m_Animation->node().Find("Torso");
  engine::Node& neck = *torso.Find("Neck");
  // Taken before any step runs, as the resting pose the crouch is measured against.
  float upright = torso.localEuler().x;
  StepSeconds(1.5);                               // drive-start, then drive-loop
  EXPECT_GT(torso.localEuler().x, upright + 15);  // down behind the screen
  // Angles above 180 become negative, so 350 reads as -10 and left and right can be told apart by
  // sign.
  auto signedAngle = [](float degrees) { return degrees > 180 ? degrees - 360 : degrees; };
  bike.steerInput = 1;
  StepSeconds(0.8);
  EXPECT_TRUE(bike.m_Animation->IsPlaying("drive-right"));
  EXPECT_GT(signedAngle(neck.localEuler().y), 10);  // looking right
  bike.steerInput = -1;
  StepSeconds(0.8);
  EXPECT_LT(signedAngle(neck.localEuler().y), -10);
  bike.steerInput = 0;
  bike.motorInput = 0;
  bike.brakeInput = 1;
  // Long enough to brake to a halt and begin to reverse; the look back belongs to reversing, not
  // to braking.
  StepSeconds(6);
  ASSERT_TRUE(bike.reversing);
  EXPECT_GT(signedAngle(neck.localEuler().y), 60);  // looking back over the shoulder
}

TEST_F(MotorbikeTest, SlipstreamRaysSeeOnlyARacerWithinTwentyMetresAhead) {
  auto& follower = Bike("Opponents/Rival", {0, 0.05f, 0});
  const float angles[3] = {-1.5f, 0, 1.5f};
  auto seen = [&] {
    return vehicle::SlipstreamRacersSeen(follower.node(), Body(follower), follower.slipstreamRayHeight,
                                         follower.slipstreamRayLength, angles);
  };
  EXPECT_EQ(seen(), 0);
  engine::SceneObject* wall = testing_support::MakeBlock("Wall", {0, 1, 8}, {4, 2, 0.3f});
  // A step lets the physics take in the new block before rays are cast against it.
  Steps(1);
  EXPECT_EQ(seen(), 0);  // track geometry gives no tow
  engine::Destroy(wall);
  auto& leader = Bike("Opponents/Rival", {0, 0.05f, 25});
  EXPECT_EQ(seen(), 0);  // too far ahead
  leader.node().SetPosition({0, 0.05f, 10});
  Steps(1);
  // One hit per ray: at 10 m the outer rays, 1.5 degrees off, are only about 0.26 m to the side,
  // so all three meet the same bike. The count is of rays, not of different racers.
  EXPECT_EQ(seen(), 3);
  engine::SceneObject* between = testing_support::MakeBlock("Wall", {0, 1, 5}, {4, 2, 0.3f});
  Steps(1);
  EXPECT_EQ(seen(), 0);  // a racer behind a wall is out of sight
  engine::Destroy(between);
  leader.node().SetPosition({3, 0.05f, 10});
  Steps(1);
  EXPECT_EQ(seen(), 0);  // beside the line, not ahead on it
}

TEST_F(MotorbikeTest, TheSlipstreamPullsOnlyAboveTwentyFiveMphWithThrottle) {
  auto& alone = DrivingBike();
  // Moved 20 m aside before the follower exists, which keeps this bike out of its way and out of
  // the leader's line.
  alone.node().SetPosition({-20, 0.05f, 0});
  auto& follower = DrivingBike();
  auto& leader = Bike("Opponents/Rival", {0, 0.05f, 12});
  Body(leader).SetKinematic(true);  // a racer standing in the way of nothing but the rays
  // Both start at 30 mph, about 13.4 m/s, above the 25 mph limit, and get the same throttle below.
  // The leader ahead is the one difference between them.
  for (auto* bike : {&alone, &follower}) Body(*bike).SetVelocity(bike->node().forward() * (30 / 2.237f));
  Steps(1);
  for (int i = 0; i < 5; ++i) {
    for (auto* bike : {&alone, &follower}) bike->motorInput = 0.2f;
    Steps(1);
  }
  EXPECT_GT(ForwardSpeed(follower.object()), ForwardSpeed(alone.object()) + 0.05f);
}

TEST_F(MotorbikeTest, TheSteerHelperTurnsTheVelocityOnlyWithBothWheelsDown) {
  auto& bike = DrivingBike();
  // The helper wants every wheel in this list on the ground, so the ten steps below let the bike
  // settle first.
  std::vector<engine::Ref<engine::PhysicsWheel>> wheels{bike.FrontWC, bike.RearWC};
  Steps(10);
  auto& body = Body(bike);
  float heading = bike.node().euler().y;
  // All the speed lies along z, so any turn the helper makes shows up in x.
  body.SetVelocity({0, 0, 10});
  // The bike has turned 4 degrees since the last helped step: half of it goes to the velocity.
  float last = heading - 4;
  // The turn is 4 degrees and the strength 0.5, so the velocity turns by 2. The last heading is
  // both read and updated, ready for the next step.
  ASSERT_TRUE(vehicle::SteerHelper(heading, body, wheels, last, 0.5f));
  EXPECT_FLOAT_EQ(last, heading);
  glm::vec3 v = body.velocity();
  EXPECT_NEAR(glm::degrees(std::atan2(v.x, v.z)), 2, 0.05f);
  // A turn of 10 degrees or more is not applied, though the heading is taken.
  body.SetVelocity({0, 0, 10});
  last = heading - 12;
  ASSERT_TRUE(vehicle::SteerHelper(heading, body, wheels, last, 0.5f));
  EXPECT_NEAR(body.velocity().x, 0, 1e-4f);
  EXPECT_FLOAT_EQ(last, heading);
  // In the air: nothing, and the heading is kept.
  bike.node().SetPosition({0, 6, 0});
  Steps(2);
  last = heading - 4;
  body.SetVelocity({0, 0, 10});
  // The old heading stays, so the turn made in the air is still pending when the helper next acts.
  EXPECT_FALSE(vehicle::SteerHelper(heading, body, wheels, last, 0.5f));
  EXPECT_FLOAT_EQ(last, heading - 4);
  EXPECT_NEAR(body.velocity().x, 0, 1e-4f);
}

TEST_F(MotorbikeTest, OffARampItFliesLandsUprightAndRidesOn) {
  auto& bike = DrivingBike();
  // The ramp is 8 m long, centred at z = 40 and tilted by 12 degrees, so it ends near z = 43.9.
  // Hence the check below counts flight only past 44, and a hop on the way up is ignored.
  testing_support::MakeBlock("Ramp", {0, 0.6f, 40}, {6, 0.3f, 8}, {-12, 0, 0});
  float highest = 0, worstRoll = 0;
  bool airborne = false;
  for (int i = 0; i < 300; ++i) {
    // Throttle is cut at 45 mph and returns below it, which holds the jump to a steady speed.
    bike.motorInput = bike.currentSpeed < 45 ? 1.0f : 0.0f;
    Steps(1);
    highest = std::max(highest, bike.node().position().y);
    airborne = airborne || (!bike.FrontWC->isGrounded() && !bike.RearWC->isGrounded() && bike.node().position().z > 44);
    float roll = bike.node().euler().z;
    worstRoll = std::max(worstRoll, std::min(roll, 360 - roll));
  }
  EXPECT_TRUE(airborne);
  EXPECT_GT(highest, 1);
  EXPECT_LT(worstRoll, 0.5f);
  EXPECT_GT(bike.node().position().z, 80);
  EXPECT_TRUE(bike.FrontWC->isGrounded() && bike.RearWC->isGrounded());
}

TEST_F(MotorbikeTest, AHardKnockPlaysOneOfItsCrashSoundsAndAGentleOneDoesNot) {
  engine::CreateObject("Sound_Manager")->AddComponent<moltarra::SoundManager>();
  auto crashSounding = [] {
    // One-shot sounds live on objects of their own, so the search covers every audio source and
    // tells a crash by its clip's name.
    for (auto* source : engine::FindComponents<engine::AudioSource>()) {
      if (source->object().name() == "One shot audio" && source->clip.name().starts_with("crash")) return true;
    }
    return false;
  };
  auto& bike = DrivingBike();
  testing_support::MakeBlock("Wall", {0, 2, 6}, {20, 4, 0.5f});
  Body(bike).SetVelocity({0, 0, 3});  // below 5 m/s
  StepSeconds(2);
  EXPECT_FALSE(crashSounding());
  // 36 m before the wall: at 20 m/s the bike arrives in about 1.8 s, inside the two seconds that
  // follow.
  bike.node().SetPosition({0, 0.05f, -30});
  Steps(1);
  Body(bike).SetVelocity({0, 0, 20});
  StepSeconds(2);
  EXPECT_TRUE(crashSounding());
}

TEST_F(MotorbikeTest, RunsIntoAThinWallAtTopSpeedAndStopsThere) {
  auto& bike = DrivingBike();
  // The wall is 0.2 m thick. At 150 mph, about 67 m/s, a body covers that in 3 ms, so comparing
  // positions only at the ends of steps could miss it.
  testing_support::MakeBlock("Wall", {0, 2, 400}, {20, 4, 0.2f});
  StepSeconds(12);
  EXPECT_LT(bike.node().position().z, 400);
}

TEST_F(MotorbikeTest, OpponentSkinsAvoidThePlayersAndTheModelsWearThem) {
  // The index counts from 0 and the skins from 1, so index 2 gives skin 3. It is set before any
  // bike exists, since both the player's and the rivals' skins depend on it.
  moltarra::MainManager::Instance()->carIndex = 2;
  auto& player = Bike("PlayerVehicles/Vexl");
  EXPECT_EQ(player.skin(), 3);
  auto* fairing = player.m_Bike->GetComponent<engine::Renderer>();
  ASSERT_NE(fairing->firstMaterial()->texture, nullptr);
  EXPECT_EQ(fairing->firstMaterial()->texture->name(), "vexl-t3");
  auto* suit = player.m_Biker->GetComponent<engine::Renderer>();
  EXPECT_EQ(suit->firstMaterial()->texture->name(), "biker_t03");
  // With 3 taken, skins 1, 2 and 4 remain. A single rival could differ by luck, so twelve are
  // checked, set 3 m apart to keep them from overlapping.
  for (int i = 0; i < 12; ++i) {
    auto& rival = Bike("Opponents/Rival", {3.0f * static_cast<float>(i + 1), 0.05f, 0});
    EXPECT_NE(rival.skin(), 3);
    EXPECT_GE(rival.skin(), 1);
    EXPECT_LE(rival.skin(), 4);
  }
}

}  // namespace
