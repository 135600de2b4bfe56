/*
 * Changes a scene while it is being simulated and checks that the physics world follows: bodies
 * and colliders are destroyed, resized, scaled or switched off. The tests let the scene run, make
 * the change, step again and then read the outcome from resting heights or from a ray cast
 * straight down. The steps after a change matter, since the checks look at the world as the next
 * ticks leave it.
 */
#include <gtest/gtest.h>

#include "PhysicsTestHelpers.h"
#include "platform/core/Node.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/PhysicsTestVehicle.h"

namespace {

using engine::RigidBody;
using engine::SceneObject;

// Parts of bodies come and go while the world runs.
class LifecycleTest : public physics_test::PhysicsTest {
 protected:
  SceneObject* MakeBox(const glm::vec3& position, bool body = true) {
    SceneObject* box = engine::CreateObject("Box");
    box->node().SetPosition(position);
    box->AddComponent<engine::BoxCollider>();
    if (body) box->AddComponent<RigidBody>();
    return box;
  }
  bool Hits(const glm::vec3& from, engine::RayHit& hit) {
    return engine::PhysicsWorld::Current().Raycast(from, {0, -1, 0}, 10, 0xffffffffu, hit);
  }
};

TEST_F(LifecycleTest, ABodyTakenAwayLeavesItsColliderStatic) {
  testing_support::MakeGround();
  SceneObject* lower = MakeBox({0, 0.5f, 0});
  Steps(5);
  // Destroys the component alone: the object and its collider stay behind as something to land on.
  engine::Destroy(lower->GetComponent<RigidBody>());
  SceneObject* upper = MakeBox({0, 3, 0});
  Steps(150);
  EXPECT_EQ(lower->GetComponent<engine::BoxCollider>()->body(), nullptr);
  // The lower box's top is at y 1 and half the upper box is 0.5 m, so it comes to rest at 1.5.
  EXPECT_NEAR(upper->node().position().y, 1.5f, 0.03f);
  EXPECT_NEAR(lower->node().position().y, 0.5f, 1e-4f);
}

TEST_F(LifecycleTest, TakingAColliderOffABodyReshapesIt) {
  testing_support::MakeGround();
  SceneObject* root = engine::CreateObject("Pair");
  root->node().SetPosition({0, 0.5f, 0});
  SceneObject* parts[2];
  for (int i = 0; i < 2; ++i) {
    parts[i] = engine::CreateObject("Part", &root->node());
    parts[i]->node().SetLocalPosition({i == 0 ? -1.0f : 1.0f, 0, 0});
    parts[i]->AddComponent<engine::BoxCollider>();
  }
  root->AddComponent<RigidBody>();
  Steps(100);
  engine::RayHit hit;
  ASSERT_TRUE(Hits({1, 3, 0}, hit));
  EXPECT_EQ(hit.object, parts[1]);
  engine::Destroy(parts[1]);
  Steps(1);
  ASSERT_TRUE(Hits({1, 3, 0}, hit));
  EXPECT_EQ(hit.object->name(), "Ground");
  Steps(100);
  EXPECT_NEAR(root->node().position().y, 0.5f, 0.03f);  // it still rests on the other part
  // With equal parts at x -1 and 1 the centre of mass lay at 0; with the right one gone it has to
  // move to the left part.
  EXPECT_NEAR(root->GetComponent<RigidBody>()->worldCenterOfMass().x, -1, 0.01f);
}

TEST_F(LifecycleTest, ASleepingBodyFallsWhenItsGroundGoes) {
  SceneObject* ground = testing_support::MakeGround();
  SceneObject* box = MakeBox({0, 0.5f, 0});
  Steps(200);
  // Without this the test could pass on a body that was still awake and would have fallen anyway.
  ASSERT_TRUE(box->GetComponent<RigidBody>()->IsSleeping());
  engine::Destroy(ground);
  // 0.6 s of free fall is about 1.8 m, well past y 0 from a start at 0.5.
  Steps(30);
  EXPECT_LT(box->node().position().y, 0);
}

TEST_F(LifecycleTest, AnInactiveVehicleLeavesTheWorldAndComesBack) {
  testing_support::MakeGround();
  testing_support::TestVehicle car = testing_support::MakeTestCar({0, 0.5f, 0});
  Steps(50);
  car.root->SetActive(false);
  Steps(10);
  engine::RayHit hit;
  ASSERT_TRUE(Hits({0, 3, 0}, hit));
  EXPECT_EQ(hit.object->name(), "Ground");
  car.root->SetActive(true);
  Steps(100);
  EXPECT_NEAR(car.root->node().position().y, 0.5f, 0.01f);
  for (auto* wheel : car.wheels) EXPECT_TRUE(wheel->isGrounded());
  // Switches off one wheel while the car stays active: it must stop reporting contact though the
  // ground is still under it.
  car.wheels[0]->SetEnabled(false);
  Steps(1);
  EXPECT_FALSE(car.wheels[0]->isGrounded());
  engine::Destroy(car.root);
  Steps(5);
  ASSERT_TRUE(Hits({0, 3, 0}, hit));
  EXPECT_EQ(hit.object->name(), "Ground");
}

TEST_F(LifecycleTest, ResizingACollidersTakesEffect) {
  testing_support::MakeGround();
  SceneObject* box = MakeBox({0, 0.5f, 0});
  Steps(20);
  // The box grows about its centre, from y -1 to 2, so it starts 1 m deep in the ground and has to
  // be pushed up to 1.5.
  box->GetComponent<engine::BoxCollider>()->SetSize({1, 3, 1});
  Steps(100);
  EXPECT_NEAR(box->node().position().y, 1.5f, 0.03f);
  box->node().SetLocalScale({1, 0.5f, 1});
  Steps(100);
  // A height of 3 m scaled by 0.5 is 1.5 m, half of which is 0.75.
  EXPECT_NEAR(box->node().position().y, 0.75f, 0.03f);
}

}  // namespace
