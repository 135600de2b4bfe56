#include <gtest/gtest.h>

#include "PhysicsTestHelpers.h"
#include "platform/core/Node.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/PhysicsTestVehicle.h"

namespace {

using engine::RigidBody;
using engine::SceneObject;
using physics_test::EventRecorder;

class TriggerTest : public physics_test::PhysicsTest {
 protected:
  // A static trigger box 2 m wide at the origin, floating.
  SceneObject* MakeGate(const std::string& name = "Gate") {
    SceneObject* gate = engine::CreateObject(name);
    auto* box = gate->AddComponent<engine::BoxCollider>();
    box->SetSize({2, 2, 2});
    box->SetTrigger(true);
    return gate;
  }

  // A ball flying along x without gravity.
  SceneObject* MakeBall(const glm::vec3& position, const glm::vec3& velocity) {
    SceneObject* ball = engine::CreateObject("Ball");
    ball->node().SetPosition(position);
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
    auto* body = ball->AddComponent<RigidBody>();
    body->SetUseGravity(false);
    body->SetVelocity(velocity);
    return ball;
  }
};

TEST_F(TriggerTest, ABodyPassingThroughFiresOnceOnBothSidesEachTime) {
  SceneObject* gate = MakeGate();
  auto* gateLog = gate->AddComponent<EventRecorder>();
  SceneObject* ball = MakeBall({-5, 0, 0}, {5, 0, 0});
  auto* ballLog = ball->AddComponent<EventRecorder>();
  Steps(100);  // through and out the far side
  ASSERT_EQ(gateLog->triggers.size(), 1u);
  EXPECT_EQ(gateLog->triggers[0].otherCollider, "Ball");
  ASSERT_EQ(ballLog->triggers.size(), 1u);
  EXPECT_EQ(ballLog->triggers[0].otherCollider, "Gate");
  EXPECT_GT(ball->node().position().x, 4.0f);  // a trigger holds nothing back
  ball->GetComponent<RigidBody>()->SetVelocity({-5, 0, 0});
  Steps(100);
  EXPECT_EQ(gateLog->triggers.size(), 2u);
  EXPECT_EQ(ballLog->triggers.size(), 2u);
  EXPECT_TRUE(ballLog->collisions.empty());
}

TEST_F(TriggerTest, ABodyRestingInsideATriggerDoesNotFireAgain) {
  testing_support::MakeGround();
  SceneObject* gate = MakeGate();
  gate->node().SetPosition({0, 0.5f, 0});
  auto* gateLog = gate->AddComponent<EventRecorder>();
  SceneObject* box = engine::CreateObject("Box");
  box->node().SetPosition({0, 1, 0});
  box->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
  box->AddComponent<RigidBody>();
  Steps(300);  // lands, settles and falls asleep inside the trigger
  EXPECT_TRUE(box->GetComponent<RigidBody>()->IsSleeping());
  EXPECT_EQ(gateLog->triggers.size(), 1u);
}

TEST_F(TriggerTest, ATriggerCarriedByABodyMeetsAnotherTrigger) {
  SceneObject* finishLine = MakeGate("FinishLine");
  auto* lineLog = finishLine->AddComponent<EventRecorder>();
  // A vehicle whose solid hull is on one child and whose trigger volume is on another.
  SceneObject* vehicle = MakeBall({-6, 0, 0}, {6, 0, 0});
  vehicle->SetName("Vehicle");
  SceneObject* sensor = engine::CreateObject("Sensor", &vehicle->node());
  auto* volume = sensor->AddComponent<engine::BoxCollider>();
  volume->SetTrigger(true);
  volume->SetSize({0.5f, 3, 0.5f});
  auto* vehicleLog = vehicle->AddComponent<EventRecorder>();
  Steps(100);
  // The line sees the vehicle's ball and its sensor; the vehicle's root hears both
  // of its colliders, the sensor's entry among them.
  ASSERT_EQ(lineLog->triggers.size(), 2u);
  EXPECT_EQ(vehicleLog->triggers.size(), 2u);
  bool sensorSeen = false;
  for (const auto& entry : vehicleLog->triggers) {
    EXPECT_EQ(entry.otherCollider, "FinishLine");
    sensorSeen = sensorSeen || entry.ownCollider == "Sensor";
  }
  EXPECT_TRUE(sensorSeen);
  EXPECT_EQ(volume->body(), vehicle->GetComponent<RigidBody>());
}

TEST_F(TriggerTest, StaticThingsNeverTriggerEachOther) {
  SceneObject* gate = MakeGate();
  auto* gateLog = gate->AddComponent<EventRecorder>();
  SceneObject* post = engine::CreateObject("Post");
  post->AddComponent<engine::BoxCollider>();  // static, inside the gate
  SceneObject* other = MakeGate("OtherGate");
  other->node().SetPosition({0.5f, 0, 0});
  Steps(10);
  EXPECT_TRUE(gateLog->triggers.empty());
}

}  // namespace
