#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PhysicsTestHelpers.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWheel.h"
#include "platform/physics/RigidBody.h"
#include "support/PhysicsTestVehicle.h"

namespace {

using engine::GroundContact;
using engine::PhysicsWheel;
using testing_support::TestVehicle;

constexpr float kPi = 3.14159265f;

class WheelTest : public physics_test::PhysicsTest {
 protected:
  void SetUp() override { ground_ = testing_support::MakeGround(0, 1000); }

  // Settles a vehicle on its wheels.
  void Settle(int steps = 100) { Steps(steps); }

  static float GroundSpeedOfSpin(const PhysicsWheel& wheel) { return wheel.rpm() * 2 * kPi / 60 * wheel.radius; }

  engine::SceneObject* ground_ = nullptr;
};

TEST_F(WheelTest, ACarRestsOnItsSuspensionAtTheTargetPosition) {
  TestVehicle car = testing_support::MakeTestCar({0, 1, 0});
  Settle(150);
  // Half of the 0.3 m travel under the carried weight: the hubs 0.15 m down, the origin 0.5 m up.
  EXPECT_NEAR(car.root->node().position().y, 0.5f, 0.01f);
  for (PhysicsWheel* wheel : car.wheels) {
    EXPECT_NEAR(wheel->suspensionTravel(), 0.15f, 0.01f);
    GroundContact hit;
    ASSERT_TRUE(wheel->ReadGround(hit));
    EXPECT_EQ(hit.collider->object().name(), "Ground");
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    EXPECT_NEAR(hit.force, 1000 * 9.81f / 4, 50);
    glm::vec3 pose;
    glm::quat turn;
    wheel->ReadWorldPose(pose, turn);
    EXPECT_NEAR(pose.y, 0.35f, 0.01f);  // the hub, one radius above the ground
  }
  EXPECT_LT(car.body->speed(), 0.01f);
}

// Running fast along the ground does not work the suspension, whichever way the body is
// pitched: the wheels go on carrying about the weight, nose down under the brakes as well.
TEST_F(WheelTest, ThePitchOfAFastBodyDoesNotWorkTheSuspension) {
  for (float pitch : {-2.0f, 2.0f}) {
    SCOPED_TRACE(pitch > 0 ? "nose down" : "nose up");
    TestVehicle car = testing_support::MakeTestCar({0, 1, 0});
    Settle(150);
    glm::vec3 at = car.root->node().position();
    car.root->node().SetWorldPose(at, engine::math::Euler({pitch, 0, 0}));
    Steps(1);
    car.body->SetVelocity({0, 0, 55});  // about 123 mph, along the ground
    car.body->SetAngularVelocity(glm::vec3(0.0f));
    Steps(1);
    float carried = 0;
    for (PhysicsWheel* wheel : car.wheels) {
      GroundContact hit;
      ASSERT_TRUE(wheel->ReadGround(hit));
      carried += hit.force;
    }
    EXPECT_NEAR(carried, 1000 * 9.81f, 1000 * 9.81f * 0.25f);
    engine::Destroy(car.root);
    Steps(1);
  }
}

TEST_F(WheelTest, ACopiedVehicleKeepsItsPhysicsSettings) {
  TestVehicle original = testing_support::MakeTestCar({0, 0.5f, 0});
  original.wheels[0]->sidewaysFriction.stiffness = 1.5f;
  engine::SceneObject* copy = engine::Instantiate(*original.root, {10, 0.5f, 0}, glm::quat(1, 0, 0, 0));
  Settle();
  auto* body = copy->GetComponent<engine::RigidBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->mass(), 1000);
  auto wheels = copy->FindAllInChildren<PhysicsWheel>();
  ASSERT_EQ(wheels.size(), 4u);
  EXPECT_FLOAT_EQ(wheels[0]->sidewaysFriction.stiffness, 1.5f);
  for (PhysicsWheel* wheel : wheels) {
    EXPECT_TRUE(wheel->isGrounded());
    EXPECT_FLOAT_EQ(wheel->radius, 0.35f);
    EXPECT_EQ(wheel->body(), body);
  }
  EXPECT_NEAR(copy->node().position().y, original.root->node().position().y, 0.02f);
}

TEST_F(WheelTest, MotorTorqueAcceleratesAndBrakeTorqueStops) {
  TestVehicle car = testing_support::MakeTestCar({0, 0.5f, 0});
  Settle();
  car.SetMotorTorque(300);  // 1200 N m over four 0.35 m wheels: about 3.4 m/s² on 1000 kg
  Steps(50);
  for (PhysicsWheel* wheel : car.wheels) {
    GroundContact hit;
    wheel->ReadGround(hit);
    EXPECT_LT(std::abs(hit.forwardSlip), 0.05f);  // well within the tyres' grip
  }
  Steps(50);
  float speed = car.forwardSpeed();
  EXPECT_NEAR(speed, 2 * 1200 / 0.35f / 1000, 1.0f);
  EXPECT_GT(car.root->node().position().z, 3.0f);
  EXPECT_NEAR(car.root->node().position().x, 0, 0.05f);
  for (PhysicsWheel* wheel : car.wheels) EXPECT_GT(wheel->rpm(), 0);

  car.SetMotorTorque(0);
  car.SetBrakeTorque(1500);
  int steps = 0;
  while (car.body->speed() > 0.01f && steps < 500) {
    Steps(1);
    ++steps;
  }
  EXPECT_LT(steps, 150);  // about 4 m/s² of braking from some 7 m/s
  float stoppedAt = car.root->node().position().z;
  Steps(100);
  EXPECT_NEAR(car.root->node().position().z, stoppedAt, 0.01f);
  for (PhysicsWheel* wheel : car.wheels) EXPECT_NEAR(wheel->rpm(), 0, 1e-3f);
}

TEST_F(WheelTest, RollingWithoutSlipTheWheelsSpinAtGroundSpeed) {
  TestVehicle car = testing_support::MakeTestCar({0, 0.5f, 0});
  Settle();
  car.SetMotorTorque(150);
  Steps(150);
  car.SetMotorTorque(0);
  Steps(25);  // coasting
  float speed = car.forwardSpeed();
  ASSERT_GT(speed, 3.0f);
  for (PhysicsWheel* wheel : car.wheels) {
    EXPECT_NEAR(GroundSpeedOfSpin(*wheel) / speed, 1, 0.02) << wheel->object().name();
    GroundContact hit;
    wheel->ReadGround(hit);
    EXPECT_LT(std::abs(hit.forwardSlip), 0.02f);
  }
}

TEST_F(WheelTest, TorqueBeyondTheTyresGripSpinsTheWheels) {
  TestVehicle car = testing_support::MakeTestCar({0, 0.5f, 0});
  Settle();
  car.SetMotorTorque(3000);  // some 34000 N at the tyres against about 9800 N of grip
  Steps(50);
  float speed = car.forwardSpeed();
  EXPECT_LT(speed, 9.81f * 1.0f);  // no more than peak grip can give in a second
  for (PhysicsWheel* wheel : car.wheels) {
    EXPECT_GT(GroundSpeedOfSpin(*wheel), 2 * speed);
    GroundContact hit;
    wheel->ReadGround(hit);
    EXPECT_GT(hit.forwardSlip, 0.5f);
  }
}

TEST_F(WheelTest, ASteeredCarDrivesTheCircleItsWheelbasePredicts) {
  TestVehicle car = testing_support::MakeTestCar({0, 0.5f, 0});
  auto* holder = car.root->AddComponent<testing_support::SpeedHolder>();
  holder->vehicle = car;
  holder->targetSpeed = 4;
  const float steer = 15;
  car.SetSteerAngle(steer);
  Steps(250);  // settle into the turn
  // Sample one and a half laps and fit the circle's centre as the mean of the points.
  std::vector<glm::vec2> points;
  for (int i = 0; i < 1000; ++i) {
    Steps(1);
    glm::vec3 p = car.root->node().position();
    points.push_back({p.x, p.z});
  }
  glm::vec2 centre{0.0f};
  for (const glm::vec2& p : points) centre += p;
  centre /= static_cast<float>(points.size());
  float radius = 0;
  for (const glm::vec2& p : points) radius += glm::length(p - centre);
  radius /= static_cast<float>(points.size());
  // The rear axle circles at L / tan(steer); the origin sits half a wheelbase ahead of it.
  float rear = car.wheelbase / std::tan(glm::radians(steer));
  float expected = std::sqrt(rear * rear + car.wheelbase * car.wheelbase / 4);
  EXPECT_NEAR(radius, expected, 0.05f * expected);
  EXPECT_GT(centre.x, 0);  // a positive steer angle turns right
}

TEST_F(WheelTest, AWheelInTheAirReportsNoGroundHit) {
  TestVehicle car = testing_support::MakeTestCar({0, 3, 0});
  Steps(1);
  for (PhysicsWheel* wheel : car.wheels) {
    GroundContact hit;
    EXPECT_FALSE(wheel->ReadGround(hit));
    EXPECT_FALSE(wheel->isGrounded());
    EXPECT_EQ(hit.normal, glm::vec3(0.0f));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_FLOAT_EQ(wheel->suspensionTravel(), wheel->suspensionDistance);
  }
  // A driven wheel in the air spins up freely: torque over inertia.
  car.wheels[0]->motorTorque = 12.25f;  // inertia 0.5 * 20 kg * 0.35² = 1.225
  Steps(1);
  EXPECT_NEAR(car.wheels[0]->rpm(), 10 * 0.02f * 60 / (2 * kPi), 1e-3f);
  car.wheels[0]->motorTorque = 0;
  Settle();
  GroundContact landed;
  EXPECT_TRUE(car.wheels[0]->ReadGround(landed));
}

// While every wheel stands on the ground the hull has no contacts with the ground; the
// moment they lose it, the hull meets the ground again: a car landing on its roof rests on
// it instead of sinking through.
TEST_F(WheelTest, ACarOnItsRoofRestsOnItsHull) {
  TestVehicle car = testing_support::MakeTestCar({0, 2, 0});
  car.root->node().SetRotation(glm::angleAxis(kPi, glm::vec3(0, 0, 1)));
  Settle(150);
  for (PhysicsWheel* wheel : car.wheels) EXPECT_FALSE(wheel->isGrounded());
  // The hull's top, 0.7 m above the origin, lies on the ground.
  EXPECT_NEAR(car.root->node().position().y, 0.7f, 0.06f);
  EXPECT_LT(car.body->speed(), 0.05f);
}

// Riding on its wheels a vehicle still crashes into what is not ground, slow or fast:
// a thin wall across the road stops it short.
TEST_F(WheelTest, AVehicleOnItsWheelsStillHitsAWall) {
  for (float speed : {8.0f, 40.0f}) {
    SCOPED_TRACE(speed);
    engine::SceneObject* wall = engine::CreateObject("Wall");
    wall->node().SetPosition({0, 1, 60});
    wall->AddComponent<engine::BoxCollider>()->SetSize({20, 2, 0.2f});
    TestVehicle car = testing_support::MakeTestCar({0, 0.6f, 0});
    car.body->SetContinuousCollision(true);
    Settle(50);
    car.body->SetVelocity({0, 0, speed});
    auto* holder = car.root->AddComponent<testing_support::SpeedHolder>();
    holder->vehicle = car;
    holder->targetSpeed = speed;
    Steps(static_cast<int>(80.0f / speed / 0.02f));
    EXPECT_LT(car.root->node().position().z, 60 - 2.0f) << "the hull, 2.1 m to its nose, stays before the wall";
    EXPECT_GT(car.root->node().position().z, 50);
    engine::Destroy(car.root);
    engine::Destroy(wall);
    Steps(1);
  }
}

TEST_F(WheelTest, PushedSidewaysTheSidewaysSlipGrows) {
  TestVehicle car = testing_support::MakeTestCar({0, 0.5f, 0});
  Settle();
  auto meanSlip = [&](float force) {
    float sum = 0;
    for (int i = 0; i < 25; ++i) {
      car.body->AddForce({force, 0, 0});  // towards the car's right
      Steps(1);
      for (PhysicsWheel* wheel : car.wheels) {
        GroundContact hit;
        wheel->ReadGround(hit);
        sum += hit.sidewaysSlip;
      }
    }
    return sum / 100;
  };
  float gentle = meanSlip(1000);
  float hard = meanSlip(5000);
  float sliding = meanSlip(20000);  // more than the tyres can hold
  EXPECT_GT(gentle, 0);
  EXPECT_GT(hard, 2 * gentle);
  EXPECT_GT(sliding, 2 * hard);
  EXPECT_GT(car.body->velocity().x, 1.0f);
}

TEST_F(WheelTest, ARollLockedBikeStaysUprightThroughATurnAtSpeed) {
  struct Ride {
    float maxRoll = 0;  // degrees
    float turned = 0;   // degrees of heading
    float endSpeed = 0;
  };
  auto ride = [&](bool rollLocked) {
    TestVehicle bike = testing_support::MakeTestBike({rollLocked ? 0.0f : 100.0f, 0.45f, 0}, rollLocked);
    auto* holder = bike.root->AddComponent<testing_support::SpeedHolder>();
    holder->vehicle = bike;
    holder->targetSpeed = 8;
    holder->gain = 60;
    Steps(200);
    bike.SetSteerAngle(5);  // a 16 m circle: 0.4 g at 8 m/s
    Ride result;
    glm::vec3 startHeading = bike.root->node().forward();
    for (int i = 0; i < 150; ++i) {
      Steps(1);
      float roll = glm::degrees(std::asin(std::clamp(bike.root->node().right().y, -1.0f, 1.0f)));
      result.maxRoll = std::max(result.maxRoll, std::abs(roll));
    }
    result.turned = engine::math::AngleBetween(startHeading, bike.root->node().forward());
    result.endSpeed = bike.forwardSpeed();
    return result;
  };
  Ride locked = ride(true);
  EXPECT_LT(locked.maxRoll, 0.5f);
  EXPECT_GT(locked.turned, 60.0f);
  EXPECT_GT(locked.endSpeed, 7.0f);
  Ride free = ride(false);
  EXPECT_GT(free.maxRoll, 30.0f);  // without the lock the same bike falls over
}

}  // namespace
