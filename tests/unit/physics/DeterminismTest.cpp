/*
 * Drives a scripted car and bike twice through the same scene, each time in an engine of its own,
 * and requires both runs to agree to the last bit. The driver works out its inputs from its own
 * step count and not from a clock, so both runs are fed the same values. A pose for each vehicle
 * is recorded after every tick, and the two lists are then compared entry by entry without a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/time/Time.h"
#include "support/PhysicsTestVehicle.h"

namespace {

using testing_support::TestVehicle;

// Drives a vehicle by a fixed script of throttle, brake and steering.
class ScriptedDriver : public engine::Component {
 public:
  TestVehicle vehicle;
  int step = 0;
  void OnFixedStep() override {
    float t = static_cast<float>(step++) * engine::Time::kFixedStepTime;
    // A cycle of 15 s: at t = 11 it drives, at t = 13 it brakes, at t = 16 (1 s into the next
    // cycle) it drives again.
    bool braking = std::fmod(t, 15.0f) > 12.0f;
    // Swings between 100 and 400, so the motor never pulls backwards.
    vehicle.SetMotorTorque(braking ? 0 : 250 + 150 * std::sin(t * 0.7f));
    vehicle.SetBrakeTorque(braking ? 900 : 0);
    vehicle.SetSteerAngle(18 * std::sin(t * 0.35f));
  }
};

struct Pose {
  glm::vec3 position;
  glm::quat rotation;
};

// A minute on a waved mesh ground: a scripted car and bike among loose boxes.
std::vector<Pose> DriveOneMinute() {
  engine::Engine engine(7);
  testing_support::MakeMeshGround(60, 300, 1.5f);
  TestVehicle car = testing_support::MakeTestCar({0, 2, 0});
  car.root->AddComponent<ScriptedDriver>()->vehicle = car;
  TestVehicle bike = testing_support::MakeTestBike({6, 2, 0});
  bike.root->AddComponent<ScriptedDriver>()->vehicle = bike;
  for (int i = 0; i < 6; ++i) {
    engine::SceneObject* box = engine::CreateObject("Box");
    box->node().SetPosition({-4.0f + i * 1.5f, 3, 12.0f + i});
    box->AddComponent<engine::BoxCollider>();
    box->AddComponent<engine::RigidBody>()->SetMass(30);
  }
  std::vector<Pose> poses;
  // 3000 steps of 0.02 s make the minute.
  for (int i = 0; i < 3000; ++i) {
    engine.Tick(engine::Time::kFixedStepTime);
    for (engine::SceneObject* root : {car.root, bike.root}) {
      // The car lands on even indices and the bike on odd ones, which is why the test divides by
      // two to name the step.
      poses.push_back({root->node().position(), root->node().rotation()});
    }
  }
  return poses;
}

TEST(PhysicsDeterminism, TwoIdenticalRunsTakeTheSamePathAtEveryStep) {
  std::vector<Pose> first = DriveOneMinute();
  std::vector<Pose> second = DriveOneMinute();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i].position, second[i].position) << "step " << i / 2;
    ASSERT_EQ(first[i].rotation, second[i].rotation) << "step " << i / 2;
  }
  // The run went somewhere: the car covered ground.
  EXPECT_GT(glm::length(first[first.size() - 2].position - first[0].position), 20.0f);
}

}  // namespace
