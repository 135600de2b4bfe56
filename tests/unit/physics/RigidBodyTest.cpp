/*
 * Checks how rigid bodies behave when real scene objects are simulated in fixed steps. The tests
 * build objects from a collider and a body, set forces, limits or poses, advance the engine
 * through the fixture's step helper and compare the result with values worked out by hand. Nothing
 * moves between those calls, so setup always precedes the step that should feel it. Expected
 * numbers rest on a step of 0.02 s, which makes 50 steps one second. Distances are in metres, with
 * y pointing up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/EngineFixture.h"
#include "support/PhysicsTestVehicle.h"

namespace {

using engine::ForceMode;
using engine::RigidBody;
using engine::SceneObject;

class RigidBodyTest : public testing_support::EngineTest {
 protected:
  // One fixed step per frame.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) engine().Tick(engine::Time::kFixedStepTime);
  }

  // The collider keeps its default size, a cube of side 1, so a box lying flat on ground at height
  // 0 has its node at y = 0.5. Tests that expect other masses or no gravity must change the body
  // before stepping.
  SceneObject* MakeBox(const std::string& name, const glm::vec3& position, float mass = 1) {
    SceneObject* box = engine::CreateObject(name);
    box->node().SetPosition(position);
    box->AddComponent<engine::BoxCollider>();
    auto* body = box->AddComponent<RigidBody>();
    body->SetMass(mass);
    return box;
  }
};

TEST_F(RigidBodyTest, DroppedBoxComesToRestOnTheGround) {
  testing_support::MakeGround();
  SceneObject* box = MakeBox("Box", {0, 3, 0});
  box->node().SetRotation(engine::math::Euler({0, 30, 0}));
  Steps(200);
  auto* body = box->GetComponent<RigidBody>();
  EXPECT_NEAR(box->node().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box->node().position().x, 0, 1e-3f);
  EXPECT_LT(body->speed(), 0.05f);
  // The box lands flat, so the contact gives it no spin and the 30 degree yaw has to survive the
  // fall.
  EXPECT_NEAR(box->node().euler().y, 30, 0.1f);
}

TEST_F(RigidBodyTest, EachShapeComesToRestOnItsLowestPoint) {
  testing_support::MakeGround();
  struct ShapeCase {
    const char* name;
    std::function<void(SceneObject&)> add;
    // Height of the node's origin at rest, not of the collider's centre, so it can be negative.
    float restHeight;
  };
  const ShapeCase cases[] = {
      {"Ball", [](SceneObject& o) { o.AddComponent<engine::SphereCollider>()->SetRadius(0.4f); }, 0.4f},
      {"Capsule",
       [](SceneObject& o) {
         auto* capsule = o.AddComponent<engine::CapsuleCollider>();
         // Lying along x, the capsule reaches only its radius of 0.3 below the origin; its height
         // of 2 adds length sideways and does not affect the rest height.
         capsule->SetDirection(engine::CapsuleDirection::X);
         capsule->SetRadius(0.3f);
         capsule->SetHeight(2);
       },
       0.3f},
      {"Hull",
       [](SceneObject& o) {
         auto* mesh = o.AddComponent<engine::MeshCollider>();
         mesh->SetConvex(true);
         // A pyramid with its square base at y = -0.25 and its tip at 0.5. It lands on the base,
         // which leaves the origin 0.25 above the ground.
         mesh->SetMesh({{-1, -0.25f, -1}, {1, -0.25f, -1}, {1, -0.25f, 1}, {-1, -0.25f, 1}, {0, 0.5f, 0}},
                       {0, 1, 2, 0, 2, 3, 0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0});
       },
       0.25f},
      {"ScaledBox",
       [](SceneObject& o) {
         // The scale applies to the collider's centre as well as its size: the centre sits 1 * 0.5
         // = 0.5 above the origin and the half height is 0.25. The underside is then 0.25 above
         // the origin, so the origin rests 0.25 below the ground.
         o.node().SetLocalScale({2, 0.5f, 2});
         o.AddComponent<engine::BoxCollider>()->SetCenter({0, 1, 0});
       },
       -0.25f},
  };
  std::vector<SceneObject*> objects;
  float x = 0;
  for (const ShapeCase& c : cases) {
    SceneObject* o = engine::CreateObject(c.name);
    // Gives x = 4, 8, 12 and 16. The widest shapes are 2 m across, so neighbours cannot touch and
    // disturb each other.
    o->node().SetPosition({x += 4, 2, 0});
    c.add(*o);
    o->AddComponent<RigidBody>();
    objects.push_back(o);
  }
  Steps(250);
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_NEAR(objects[i]->node().position().y, cases[i].restHeight, 0.02f) << cases[i].name;
  }
}

// A push over one second of fixed steps on a 2 kg body without gravity.
struct PushCase {
  ForceMode mode;
  bool everyStep;  // pushed in every fixed step, or only in the first
  float amount;
  // Along x, in m/s. Force and Impulse are divided by the mass (10 / 2 * 1 s = 5 and 8 / 2 = 4),
  // while Acceleration and VelocityChange leave it out.
  float expectedSpeed;
};

class Pusher : public engine::Component {
 public:
  PushCase push{};
  int steps = 0;
  void OnFixedStep() override {
    // The counter is raised after the comparison, so the first step sees 0 and pushes in either
    // case; later steps push only when everyStep is set.
    if (steps++ > 0 && !push.everyStep) return;
    GetComponent<RigidBody>()->AddForce({push.amount, 0, 0}, push.mode);
  }
};

TEST_F(RigidBodyTest, PushesOfEachModeGiveTheVelocityTheyPromise) {
  const PushCase cases[] = {
      {ForceMode::Force, true, 10, 5},           // 10 N on 2 kg for 1 s
      {ForceMode::Acceleration, true, 3, 3},     // 3 m/s² for 1 s
      {ForceMode::Impulse, false, 8, 4},         // 8 N s once
      {ForceMode::VelocityChange, false, 6, 6},  // 6 m/s once
  };
  float z = 0;
  std::vector<SceneObject*> boxes;
  for (const PushCase& c : cases) {
    SceneObject* box = MakeBox("Pushed", {0, 10, z += 5}, 2);
    box->GetComponent<RigidBody>()->SetUseGravity(false);
    // The case is filled in before any step runs, so the very first OnFixedStep already has its
    // push.
    box->AddComponent<Pusher>()->push = c;
    boxes.push_back(box);
  }
  // The step count is part of the expected result: the Force case gains 10 / 2 * 0.02 = 0.1 m/s a
  // step, which reaches 5 only after 50 steps.
  Steps(50);
  for (size_t i = 0; i < boxes.size(); ++i) {
    auto* body = boxes[i]->GetComponent<RigidBody>();
    EXPECT_NEAR(body->velocity().x, cases[i].expectedSpeed, 1e-3f) << "case " << i;
    EXPECT_NEAR(body->velocity().y, 0, 1e-5f) << "case " << i;
  }
}

TEST_F(RigidBodyTest, DragSlowsAsPromisedAndGravityCanBeSwitchedOff) {
  SceneObject* box = MakeBox("Dragged", {0, 10, 0});
  auto* body = box->GetComponent<RigidBody>();
  body->SetUseGravity(false);
  body->SetDrag(1);
  body->SetVelocity({10, 0, 0});
  Steps(50);
  // Each step divides by (1 + drag * dt): (1.02)^-50 after one second.
  EXPECT_NEAR(body->velocity().x, 10 * std::pow(1.02f, -50.0f), 1e-3f);
  EXPECT_FLOAT_EQ(box->node().position().y, 10);
  body->SetDrag(0);
  body->SetUseGravity(true);
  Steps(50);
  // The vertical speed was still 0 when gravity came back, so 50 steps of 9.81 * 0.02 add up to
  // 9.81 m/s. Drag had to be cleared first, or it would eat into that.
  EXPECT_NEAR(body->velocity().y, -9.81f, 1e-3f);
}

TEST_F(RigidBodyTest, ForceAtAPointSpinsTheBodyAndAtItsCentreItDoesNot) {
  SceneObject* spun = MakeBox("Spun", {0, 10, 0});
  SceneObject* pushed = MakeBox("Pushed", {5, 10, 0});
  for (SceneObject* box : {spun, pushed}) box->GetComponent<RigidBody>()->SetUseGravity(false);
  Steps(1);
  // The point is in world space, 1 m along +x from the box's centre. That is outside the
  // half-metre extent of its collider, so the point need not lie on the shape.
  spun->GetComponent<RigidBody>()->AddForceAt({0, 0, 1}, {1, 10, 0}, ForceMode::Impulse);
  auto* centred = pushed->GetComponent<RigidBody>();
  centred->AddForceAt({0, 0, 1}, centred->worldCenterOfMass(), ForceMode::Impulse);
  Steps(1);
  // An arm along +x and a push along +z make a torque about -y (arm x push).
  EXPECT_LT(spun->GetComponent<RigidBody>()->angularVelocity().y, -0.1f);
  EXPECT_NEAR(glm::length(centred->angularVelocity()), 0, 1e-6f);
  EXPECT_NEAR(centred->velocity().z, 1, 1e-4f);
}

TEST_F(RigidBodyTest, RotationLocksAndTheAngularSpeedLimitHold) {
  SceneObject* frozen = MakeBox("Frozen", {0, 10, 0});
  SceneObject* rolling = MakeBox("RollLocked", {5, 10, 0});
  SceneObject* limited = MakeBox("Limited", {10, 10, 0});
  for (SceneObject* box : {frozen, rolling, limited}) box->GetComponent<RigidBody>()->SetUseGravity(false);
  frozen->GetComponent<RigidBody>()->FreezeRotation(false, true, false);
  rolling->node().SetRotation(engine::math::Euler({0, 90, 0}));  // its forward is world +x
  rolling->GetComponent<RigidBody>()->SetRollLocked(true);
  limited->GetComponent<RigidBody>()->SetMaxAngularVelocity(2);
  // The torque asks for a spin of length sqrt(27), about 5.2 rad/s, which the limit cuts to 2.
  // Without angular drag the spin stays at the limit through the ten steps, so the test can expect
  // 2 itself.
  limited->GetComponent<RigidBody>()->SetAngularDrag(0);
  Steps(1);
  for (SceneObject* box : {frozen, rolling, limited}) {
    box->GetComponent<RigidBody>()->AddTorque({3, 3, 3}, ForceMode::VelocityChange);
  }
  Steps(10);
  glm::vec3 frozenSpin = frozen->GetComponent<RigidBody>()->angularVelocity();
  EXPECT_NEAR(frozenSpin.y, 0, 1e-5f);
  EXPECT_GT(std::abs(frozenSpin.x), 1.0f);
  glm::vec3 rollSpin = rolling->GetComponent<RigidBody>()->angularVelocity();
  // Measured against the node's current forward, because the body has turned since the push.
  // Starting from a yaw of 90 degrees tells a lock on the body's own axis from one on world z.
  EXPECT_NEAR(glm::dot(rollSpin, rolling->node().forward()), 0, 1e-4f);
  EXPECT_GT(glm::length(rollSpin), 1.0f);
  EXPECT_NEAR(glm::length(limited->GetComponent<RigidBody>()->angularVelocity()), 2, 1e-3f);
}

TEST_F(RigidBodyTest, CodeThatMovesTheNodeMovesTheBody) {
  testing_support::MakeGround();
  SceneObject* box = MakeBox("Box", {0, 0.5f, 0});
  Steps(20);
  box->node().SetPosition({4, 6, 0});
  Steps(1);
  EXPECT_NEAR(box->node().position().x, 4, 1e-4f);
  // One step of falling costs only about 9.81 * 0.02² = 0.004 m, so a height near 6 shows that the
  // body took the node's new pose instead of writing its old one back.
  EXPECT_GT(box->node().position().y, 5.9f);
  Steps(150);
  EXPECT_NEAR(box->node().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box->node().position().x, 4, 0.01f);
}

TEST_F(RigidBodyTest, KinematicPuppetFollowsMovePositionAndItsNodesRotation) {
  testing_support::MakeGround();
  SceneObject* puppet = MakeBox("Puppet", {0, 2, 0});
  auto* body = puppet->GetComponent<RigidBody>();
  body->SetKinematic(true);
  body->SetUseGravity(false);
  Steps(1);
  glm::quat turned = engine::math::Euler({0, 45, 0});
  // The move and the node's rotation are both given before the same step, and neither may cancel
  // the other.
  body->MovePosition({1, 2, 0});
  puppet->node().SetRotation(turned);
  Steps(1);
  EXPECT_NEAR(puppet->node().position().x, 1, 1e-5f);
  EXPECT_NEAR(puppet->node().position().y, 2, 1e-5f);
  EXPECT_LT(engine::math::Angle(puppet->node().rotation(), turned), 0.01f);
  EXPECT_NEAR(body->velocity().x, 50, 0.01f);  // one metre in one 0.02 s step
  Steps(20);
  EXPECT_NEAR(puppet->node().position().y, 2, 1e-5f);  // no gravity, nothing pushes it
}

TEST_F(RigidBodyTest, KinematicBodyPushesADynamicOneAside) {
  testing_support::MakeGround();
  SceneObject* pusher = MakeBox("Pusher", {-3, 0.5f, 0});
  pusher->GetComponent<RigidBody>()->SetKinematic(true);
  SceneObject* box = MakeBox("Box", {0, 0.5f, 0});
  Steps(10);
  for (int i = 1; i <= 100; ++i) {
    // Advances 0.04 m a step, or 2 m/s, from x = -3 to x = 1. Small moves let the pusher meet the
    // box and shove it, where a single jump could end beyond it.
    pusher->GetComponent<RigidBody>()->MovePosition({-3 + i * 0.04f, 0.5f, 0});
    Steps(1);
  }
  // The pusher's front face ends at 1 + 0.5 = 1.5, so the box's centre must lie beyond that.
  EXPECT_GT(box->node().position().x, 1.5f);
  EXPECT_NEAR(pusher->node().position().x, 1, 1e-4f);
}

TEST_F(RigidBodyTest, ChildCollidersMakeOneBodyAndItsCentreOfMassCanBeMoved) {
  testing_support::MakeGround();
  SceneObject* root = engine::CreateObject("Dumbbell");
  root->node().SetPosition({0, 3, 0});
  for (float x : {-1.0f, 1.0f}) {
    SceneObject* end = engine::CreateObject("End", &root->node());
    end->node().SetLocalPosition({x, 0, 0});
    end->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  }
  // The root has no collider of its own, so the body's shape comes entirely from the two child
  // spheres.
  auto* body = root->AddComponent<RigidBody>();
  Steps(150);
  // It rests on both balls, level, its origin one radius up.
  EXPECT_NEAR(root->node().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::dot(root->node().up(), glm::vec3(0, 1, 0)), 1, 1e-3f);
  EXPECT_NEAR(body->worldCenterOfMass().x, 0, 1e-3f);
  body->SetCenterOfMass({0.5f, 0, 0});
  // The offset is given in the body's own space. It adds straight onto world x here because the
  // root is still level and unturned.
  EXPECT_NEAR(body->worldCenterOfMass().x, root->node().position().x + 0.5f, 1e-3f);
  // position() follows the node's origin and must not shift with the centre of mass.
  EXPECT_NEAR(body->position().x, root->node().position().x, 1e-5f);
}

TEST_F(RigidBodyTest, ABodyAtRestFallsAsleepAndWakesWhenPushed) {
  testing_support::MakeGround();
  SceneObject* box = MakeBox("Box", {0, 0.5f, 0});
  auto* body = box->GetComponent<RigidBody>();
  Steps(200);
  EXPECT_TRUE(body->IsSleeping());
  body->AddForce({0, 0, 5}, ForceMode::VelocityChange);
  // Checked before another step runs, so the push itself has to wake the body.
  EXPECT_FALSE(body->IsSleeping());
  Steps(5);
  // Five steps at 5 m/s cover at most 0.5 m; the lower bound leaves room for friction.
  EXPECT_GT(box->node().position().z, 0.1f);
}

}  // namespace
