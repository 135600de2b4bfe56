#include <gtest/gtest.h>

#include <vector>

#include "PhysicsTestHelpers.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"

namespace {

// A body of two boxes (a compound, as every body with colliders on child objects is)
// thrown at a thin wall fast enough to cross it between two steps.
class ContinuousCollisionTest : public physics_test::PhysicsTest {
 protected:
  engine::RigidBody* Throw(bool continuous, float speed, float wallThickness = 0.2f) {
    engine::SceneObject* wall = engine::CreateObject("Wall");
    wall->node().SetPosition({0, 1, 10});
    wall->AddComponent<engine::BoxCollider>()->SetSize({10, 4, wallThickness});
    return Shoot(continuous, speed);
  }

  // A barrier as the track builder makes one: a long mesh of 1 m sections (faces front and
  // back, and a top), far more triangles than one piece of a mesh collider holds.
  engine::SceneObject* BuildMeshWall() {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
    for (int i = 0; i < 60; ++i) {
      float x0 = static_cast<float>(i) - 30, x1 = x0 + 1;
      for (float z : {9.9f, 10.1f}) {
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), {{x0, -1, z}, {x1, -1, z}, {x1, 3, z}, {x0, 3, z}});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      }
      auto front = static_cast<uint32_t>(vertices.size() - 8), back = front + 4;
      indices.insert(indices.end(), {front + 3, front + 2, back + 2, front + 3, back + 2, back + 3});
    }
    engine::SceneObject* wall = engine::CreateObject("Mesh Wall");
    wall->AddComponent<engine::MeshCollider>()->SetMesh(vertices, indices);
    EXPECT_GT(indices.size() / 3, 2 * engine::MeshCollider::kTrianglesPerPiece);
    return wall;
  }

  // Fast and slow bodies at three places along the mesh wall.
  void ThrowAlongTheWall();

  engine::RigidBody* Shoot(bool continuous, float speed) {
    engine::SceneObject* shot = engine::CreateObject("Shot");
    for (float z : {-0.4f, 0.4f}) {
      engine::SceneObject* part = engine::CreateObject("Part", &shot->node());
      part->node().SetLocalPosition({0, 0, z});
      part->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.8f});
    }
    shot->node().SetPosition({0, 1, 0});
    auto* body = shot->AddComponent<engine::RigidBody>();
    body->SetMass(300);
    body->SetUseGravity(false);
    body->SetContinuousCollision(continuous);
    Steps(1);
    body->SetVelocity({0, 0, speed});
    return body;
  }
};

TEST_F(ContinuousCollisionTest, AFastBodyStopsAtAThinWallInsteadOfPassingThrough) {
  engine::RigidBody* body = Throw(true, 90);  // 1.8 m a step against a 0.2 m wall
  Steps(30);
  EXPECT_LT(body->position().z, 10);
}

// The wall's pieces stop a fast body as a wall in one piece does, and a slow one is held
// by its contacts; the body stays off the wall wherever along it it arrives, whether the
// wall lies in pieces of 64 triangles or in pieces of a few metres.
TEST_F(ContinuousCollisionTest, AMeshWallInPiecesStopsFastAndSlowBodies) {
  engine::SceneObject* wall = BuildMeshWall();
  for (float widest : {0.0f, 3.0f}) {
    SCOPED_TRACE(widest > 0 ? "pieces of 3 m" : "pieces of 64 triangles");
    if (widest > 0) {
      auto* mesh = wall->GetComponent<engine::MeshCollider>();
      mesh->SetWidestPiece(widest);
      Steps(1);
      ASSERT_GE(mesh->pieceCount(), 20u);
    }
    ThrowAlongTheWall();
  }
}

void ContinuousCollisionTest::ThrowAlongTheWall() {
  for (float x : {-20.0f, 0.3f, 17.5f}) {
    for (float speed : {90.0f, 8.0f}) {
      engine::RigidBody* body = Shoot(true, speed);
      body->node().SetPosition({x, 1, 0});
      Steps(1);
      body->SetVelocity({0, 0, speed});
      Steps(speed > 50 ? 30 : 120);
      EXPECT_LT(body->position().z, 9.9f) << "x " << x << ", " << speed << " m/s";
      EXPECT_GT(body->position().z, 8) << "x " << x << ", " << speed << " m/s";
      engine::Destroy(&body->object());
      Steps(1);
    }
  }
}

// What a sweep can stop at is kept apart from the ground; a wall that comes later, one that
// code moves into the way, and a racer in the way stop a fast body all the same.
TEST_F(ContinuousCollisionTest, WallsThatComeOrMoveLaterAndBodiesInTheWayStopAFastBody) {
  enum class Case { AddedLater, MovedIntoTheWay, ABodyInTheWay };
  for (Case c : {Case::AddedLater, Case::MovedIntoTheWay, Case::ABodyInTheWay}) {
    SCOPED_TRACE(static_cast<int>(c));
    engine::SceneObject* wall = nullptr;
    if (c == Case::MovedIntoTheWay) {
      wall = engine::CreateObject("Wall");
      wall->node().SetPosition({40, 1, 10});
      wall->AddComponent<engine::BoxCollider>()->SetSize({10, 4, 0.2f});
    }
    engine::RigidBody* body = Shoot(true, 90);
    Steps(2);  // swept twice already, with nothing in the way
    ASSERT_LT(body->position().z, 5);
    if (c == Case::AddedLater) {
      wall = engine::CreateObject("Wall");
      wall->node().SetPosition({0, 1, 10});
      wall->AddComponent<engine::BoxCollider>()->SetSize({10, 4, 0.2f});
    } else if (c == Case::MovedIntoTheWay) {
      wall->node().SetPosition({0, 1, 10});
    } else {
      wall = engine::CreateObject("Racer");
      wall->node().SetPosition({0, 1, 10});
      wall->AddComponent<engine::BoxCollider>()->SetSize({10, 4, 0.2f});
      auto* racer = wall->AddComponent<engine::RigidBody>();
      racer->SetKinematic(true);
    }
    Steps(30);
    EXPECT_LT(body->position().z, 10);
    engine::Destroy(&body->object());
    engine::Destroy(wall);
    Steps(1);
  }
}

// Two fast bodies side by side that lean into each other touch: their contacts push them
// apart, and neither's sweep holds its whole motion still for what it already touches.
TEST_F(ContinuousCollisionTest, TwoFastBodiesTouchingSideBySideRideOn) {
  engine::RigidBody* left = Shoot(true, 60);
  engine::RigidBody* right = Shoot(true, 60);
  right->node().SetPosition({0.4f, 1, 0});  // the boxes are 0.5 m wide: they overlap
  Steps(1);
  for (int step = 0; step < 20; ++step) {
    left->SetVelocity({1, 0, 60});
    right->SetVelocity({-1, 0, 60});
    Steps(1);
  }
  EXPECT_GT(left->position().z, 20) << left->position().x;
  EXPECT_GT(right->position().z, 20) << right->position().x;
}

TEST_F(ContinuousCollisionTest, WithoutItTheSameBodyTunnels) {
  engine::RigidBody* body = Throw(false, 90);
  Steps(30);
  EXPECT_GT(body->position().z, 10);
}

TEST_F(ContinuousCollisionTest, ASlowBodyAndOneSlidingAlongAWallAreLeftAlone) {
  engine::RigidBody* slow = Throw(true, 5);
  Steps(20);
  EXPECT_NEAR(slow->position().z, 2, 0.1f);  // 2 m in 0.4 s, nothing in the way yet
  // Fast past the wall's face, a hand's breadth from it: no clamp holds it back.
  slow->SetVelocity(glm::vec3(0.0f));
  slow->node().SetPosition({-20, 1, 8.9f});
  Steps(1);
  slow->SetVelocity({80, 0, 0});
  Steps(10);
  EXPECT_NEAR(slow->position().x, -20 + 80 * 0.2f, 0.5f);
}

TEST_F(ContinuousCollisionTest, AFastBodyRunsUpARampInsteadOfStoppingAtIt) {
  engine::SceneObject* ramp = engine::CreateObject("Ramp");
  ramp->node().SetWorldPose({20, 0, -30}, engine::math::Euler({-15, 0, 0}));
  ramp->AddComponent<engine::BoxCollider>()->SetSize({6, 0.4f, 20});
  engine::RigidBody* body = Throw(true, 60);
  body->node().SetPosition({20, 0.7f, -50});
  Steps(1);
  body->SetVelocity({0, 0, 60});
  Steps(25);
  EXPECT_GT(body->position().z, -25);  // up and along the ramp, not held at its foot
  EXPECT_GT(body->position().y, 2);
}

}  // namespace
