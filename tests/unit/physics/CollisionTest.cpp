/*
 * Runs real physics steps on small scenes and checks what collisions report and which layers
 * collide. Objects get a collider and mostly a body, EventRecorder components log the collision
 * events, and the tests read the logs or resting heights once the steps have run. The layer tests
 * share a scene of one box lying on another, in which the final height alone tells what stopped
 * the falling box.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestHelpers.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/PhysicsTestVehicle.h"

namespace {

using engine::RigidBody;
using engine::SceneObject;
using physics_test::EventRecorder;

class CollisionTest : public physics_test::PhysicsTest {
 protected:
  // The collider is added before the body. The tests count on a unit cube, whose centre rests 0.5
  // above whatever it lies on.
  SceneObject* MakeBox(const std::string& name, const glm::vec3& position) {
    SceneObject* box = engine::CreateObject(name);
    box->node().SetPosition(position);
    box->AddComponent<engine::BoxCollider>();
    box->AddComponent<RigidBody>();
    return box;
  }
};

TEST_F(CollisionTest, ALandingReportsItsContactsAndImpactSpeedToBothSides) {
  SceneObject* ground = testing_support::MakeGround();
  auto* groundLog = ground->AddComponent<EventRecorder>();
  const float drop = 2.0f;  // from the box's bottom to the ground
  SceneObject* box = MakeBox("Box", {0, 0.5f + drop, 0});
  auto* boxLog = box->AddComponent<EventRecorder>();
  Steps(100);

  // Exactly one event: lying on the ground afterwards must not report another. The assert also
  // guards the index on the next line.
  ASSERT_EQ(boxLog->collisions.size(), 1u);
  const engine::CollisionEvent& landing = boxLog->collisions[0];
  EXPECT_EQ(landing.otherCollider->object().name(), "Ground");
  // Free fall over 2 units ends at sqrt(2 * 9.81 * 2), about 6.26. The wide tolerance allows for
  // the speed growing in whole steps.
  EXPECT_NEAR(glm::length(landing.relativeVelocity), std::sqrt(2 * 9.81f * drop), 0.25f);
  EXPECT_LT(landing.relativeVelocity.y, 0);
  ASSERT_FALSE(landing.contacts.empty());
  for (const engine::ContactPoint& contact : landing.contacts) {
    EXPECT_NEAR(contact.point.y, 0, 0.05f);
    EXPECT_GT(contact.normal.y, 0.99f);  // from the ground towards the box
    EXPECT_EQ(&contact.thisCollider->object(), box);
  }

  ASSERT_EQ(groundLog->collisions.size(), 1u);
  const engine::CollisionEvent& seenByGround = groundLog->collisions[0];
  EXPECT_EQ(seenByGround.otherCollider->object().name(), "Box");
  // The ground hears of the same contact from its own side, so both the velocity and the normal
  // change sign.
  EXPECT_FLOAT_EQ(seenByGround.relativeVelocity.y, -landing.relativeVelocity.y);
  EXPECT_LT(seenByGround.contacts[0].normal.y, -0.99f);
  EXPECT_EQ(seenByGround.otherRigidBody(), box->GetComponent<RigidBody>());
}

TEST_F(CollisionTest, TwoBodiesMeetingHeadOnReportTheirClosingSpeed) {
  SceneObject* left = MakeBox("Left", {-3, 5, 0});
  SceneObject* right = MakeBox("Right", {3, 5, 0});
  // Without gravity the speeds stay as set and the boxes meet squarely. Their faces start 6 - 1 =
  // 5 apart.
  for (SceneObject* box : {left, right}) box->GetComponent<RigidBody>()->SetUseGravity(false);
  left->GetComponent<RigidBody>()->SetVelocity({4, 0, 0});
  right->GetComponent<RigidBody>()->SetVelocity({-2, 0, 0});
  auto* leftLog = left->AddComponent<EventRecorder>();
  Steps(60);
  ASSERT_EQ(leftLog->collisions.size(), 1u);
  // The velocity is the reporting side's minus the other's: 4 - (-2) = 6.
  EXPECT_NEAR(leftLog->collisions[0].relativeVelocity.x, 6, 1e-3f);
  EXPECT_LT(leftLog->collisions[0].contacts[0].normal.x, -0.99f);  // pushing the left box back
}

TEST_F(CollisionTest, APartOfABodyThatTouchesIsNamedAndItsBodyHearsOfIt) {
  testing_support::MakeMeshGround(10, 40);
  engine::SceneObject* root = engine::CreateObject("Dumbbell");
  root->node().SetPosition({0, 2, 0});
  // A roll of 30 puts the left ball at 2 - 0.5 = 1.5 and the right one at 2.5, so the left must
  // land first. The order of events checked below depends on this.
  root->node().SetRotation(engine::math::Euler({0, 0, 30}));  // the left ball hangs lower
  auto* rootLog = root->AddComponent<EventRecorder>();
  engine::SceneObject* balls[2];
  for (int i = 0; i < 2; ++i) {
    balls[i] = engine::CreateObject(i == 0 ? "Left" : "Right", &root->node());
    balls[i]->node().SetLocalPosition({i == 0 ? -1.0f : 1.0f, 0, 0});
    balls[i]->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  }
  auto* leftLog = balls[0]->AddComponent<EventRecorder>();
  // The balls have no bodies of their own; this one on the root carries both of their colliders.
  root->AddComponent<RigidBody>();
  Steps(60);
  // At least two and not exactly two, since a ball may bounce and touch again.
  ASSERT_GE(rootLog->collisions.size(), 2u);
  EXPECT_EQ(&rootLog->collisions[0].collider->object(), balls[0]);
  EXPECT_EQ(&rootLog->collisions[1].collider->object(), balls[1]);
  EXPECT_EQ(rootLog->collisions[0].otherCollider->object().name(), "MeshGround");
  ASSERT_FALSE(leftLog->collisions.empty());
  for (const auto& event : leftLog->collisions) EXPECT_EQ(&event.collider->object(), balls[0]);  // its own news only
}

// A box falls onto another one that rests on the track.
class LayerTest : public CollisionTest {
 protected:
  // After these steps the falling box lies on the obstacle at a height of 1.5. A height of 0.5 in
  // the tests below means it went through to the track.
  void SetUp() override {
    testing_support::MakeGround(0, 100, "Track");
    obstacle_ = MakeBox("Obstacle", {0, 0.5f, 0});  // on "Default"
    falling_ = MakeBox("Falling", {0, 3, 0});
    Steps(120);
  }
  float fallingHeight() const { return falling_->node().position().y; }
  // Puts the box back above the obstacle, level and with no speed or spin, so that nothing from
  // the last fall changes the next one. Its layer stays as it is.
  void Drop() {
    falling_->node().SetPosition({0, 3, 0});
    falling_->node().SetRotation(glm::quat(1, 0, 0, 0));
    falling_->GetComponent<RigidBody>()->SetVelocity({0, 0, 0});
    falling_->GetComponent<RigidBody>()->SetAngularVelocity({0, 0, 0});
  }

  SceneObject* obstacle_ = nullptr;
  SceneObject* falling_ = nullptr;
};

TEST_F(LayerTest, IgnoreCollisionPassesThroughDefaultButRestsOnTheTrack) {
  EXPECT_NEAR(fallingHeight(), 1.5f, 0.03f);  // on top of the obstacle

  falling_->SetLayer(engine::Layers::Index("IgnoreCollision"));
  Steps(120);  // the change holds from the next step: it sinks through
  EXPECT_NEAR(fallingHeight(), 0.5f, 0.03f);
  // The obstacle must not have been pushed away while the other box passed through it.
  EXPECT_NEAR(obstacle_->node().position().y, 0.5f, 0.03f);

  falling_->SetLayer(engine::Layers::Index("Default"));
  // At this point the boxes share the same space, so the falling one has to be lifted out before
  // they collide again.
  Drop();
  Steps(120);
  EXPECT_NEAR(fallingHeight(), 1.5f, 0.03f);
}

TEST_F(LayerTest, ABodyCollidesOnTheLayerOfItsCollidersNode) {
  // A racer keeps its root on "Default" and moves its parts to "IgnoreCollision".
  SceneObject* racer = engine::CreateObject("Racer");
  racer->node().SetPosition({0, 3, 0});
  SceneObject* hull = engine::CreateObject("Hull", &racer->node());
  hull->AddComponent<engine::BoxCollider>();
  racer->AddComponent<RigidBody>();
  // Clears the box off the obstacle, so the racer can land on the obstacle itself.
  falling_->node().SetPosition({5, 0.5f, 5});
  Steps(120);
  EXPECT_NEAR(racer->node().position().y, 1.5f, 0.03f);
  // Only the child changes layer and the root stays on "Default", so the fall that follows shows
  // that the collider's node decides.
  hull->SetLayer(engine::Layers::Index("IgnoreCollision"));
  Steps(120);
  EXPECT_NEAR(racer->node().position().y, 0.5f, 0.03f);  // through the obstacle, onto the track
}

// Layers are looked over only when one changes: a static wall moved to another layer after
// many quiet steps still lets the box through from the next step, and stops it again after.
TEST_F(LayerTest, AStaticColliderTakesItsNewLayerFromTheNextStep) {
  SceneObject* wall = engine::CreateObject("Wall");
  wall->node().SetPosition({10, 0.5f, 0});
  // No body is added, which makes the wall static.
  wall->AddComponent<engine::BoxCollider>();
  falling_->SetLayer(engine::Layers::Index("IgnoreCollision"));
  obstacle_->SetLayer(engine::Layers::Index("IgnoreCollision"));
  auto dropOntoWall = [&] {
    Drop();
    // Drop leaves the box over the obstacle at x 0, so it is moved above the wall before the first
    // step runs.
    falling_->node().SetPosition({10, 3, 0});
    Steps(120);
    return fallingHeight();
  };
  EXPECT_NEAR(dropOntoWall(), 0.5f, 0.03f);  // "Default" lets "IgnoreCollision" through
  wall->SetLayer(engine::Layers::Index("Track"));
  EXPECT_NEAR(dropOntoWall(), 1.5f, 0.03f);  // the track holds everything
  wall->SetLayer(engine::Layers::Index("Default"));
  EXPECT_NEAR(dropOntoWall(), 0.5f, 0.03f);
}

TEST_F(LayerTest, TwoBodiesOnIgnoreCollisionPassThroughEachOther) {
  int ignore = engine::Layers::Index("IgnoreCollision");
  falling_->SetLayer(ignore);
  obstacle_->SetLayer(ignore);
  Drop();
  Steps(120);
  // Both boxes end at 0.5, one inside the other: the track still holds each of them while they
  // ignore one another.
  EXPECT_NEAR(fallingHeight(), 0.5f, 0.03f);
}

}  // namespace
