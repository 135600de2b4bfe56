#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsTestHelpers.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/math/Numbers.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RayNeighbourhood.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace {

using engine::PhysicsWorld;
using engine::RayHit;
using engine::SceneObject;

// Along +z from the origin: a trigger at z = 2, a box on "Vehicle" at z = 5, a wall
// mesh of two triangles at z = 10.
class RaycastTest : public physics_test::PhysicsTest {
 protected:
  void SetUp() override {
    SceneObject* trigger = engine::CreateObject("Trigger");
    trigger->node().SetPosition({0, 0, 2});
    auto* volume = trigger->AddComponent<engine::BoxCollider>();
    volume->SetTrigger(true);

    SceneObject* box = engine::CreateObject("VehicleBox");
    box->node().SetPosition({0, 0, 5});
    box->SetLayer(engine::Layers::Index("Vehicle"));
    box->AddComponent<engine::BoxCollider>();

    SceneObject* wall = engine::CreateObject("Wall");
    wall->node().SetPosition({0, 0, 10});
    // Triangle 0 covers x < y, triangle 1 covers x > y.
    wall->AddComponent<engine::MeshCollider>()->SetMesh({{-5, -5, 0}, {-5, 5, 0}, {5, 5, 0}, {5, -5, 0}},
                                                        {0, 1, 2, 0, 2, 3});
  }

  bool Cast(const glm::vec3& origin, uint32_t mask, RayHit& hit, float reach = 100) {
    return PhysicsWorld::Current().Raycast(origin, {0, 0, 1}, reach, mask, hit);
  }
};

TEST_F(RaycastTest, TheClosestHitOnALayerOfTheMaskSkippingTriggers) {
  RayHit hit;
  ASSERT_TRUE(Cast({0, 0, 0}, 0xffffffffu, hit));
  EXPECT_EQ(hit.object->name(), "VehicleBox");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
  EXPECT_EQ(hit.triangleIndex, -1);
  EXPECT_EQ(hit.rigidBody, nullptr);

  uint32_t withoutVehicles = ~engine::Layers::Mask({"Vehicle"});
  ASSERT_TRUE(Cast({0, 0, 0}, withoutVehicles, hit));
  EXPECT_EQ(hit.object->name(), "Wall");
  EXPECT_NEAR(hit.distance, 10, 1e-3f);

  EXPECT_FALSE(Cast({0, 0, 0}, withoutVehicles, hit, 9.5f));
  EXPECT_FALSE(Cast({0, 0, 0}, engine::Layers::Mask({"Track"}), hit));
}

TEST_F(RaycastTest, AMeshHitNamesItsTriangle) {
  uint32_t wallOnly = engine::Layers::Mask({"Default"});
  RayHit hit;
  ASSERT_TRUE(Cast({-2, 1, 0}, wallOnly, hit));
  EXPECT_EQ(hit.triangleIndex, 0);
  ASSERT_TRUE(Cast({2, -1, 0}, wallOnly, hit));
  EXPECT_EQ(hit.triangleIndex, 1);
  EXPECT_EQ(hit.collider, hit.object->GetComponent<engine::MeshCollider>());
}

TEST_F(RaycastTest, ABodysHitNamesTheChildColliderAndItsBody) {
  SceneObject* root = engine::CreateObject("Body");
  root->node().SetPosition({0, 20, 3});
  auto* body = root->AddComponent<engine::RigidBody>();
  body->SetUseGravity(false);
  SceneObject* left = engine::CreateObject("Left", &root->node());
  left->node().SetLocalPosition({-2, 0, 0});
  left->AddComponent<engine::SphereCollider>();
  SceneObject* right = engine::CreateObject("Right", &root->node());
  right->node().SetLocalPosition({2, 0, 0});
  right->AddComponent<engine::SphereCollider>();

  RayHit hit;
  ASSERT_TRUE(Cast({2, 20, 0}, 0xffffffffu, hit));
  EXPECT_EQ(hit.object, right);
  EXPECT_EQ(hit.rigidBody, body);
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  ASSERT_TRUE(Cast({-2, 20, 0}, 0xffffffffu, hit));
  EXPECT_EQ(hit.object, left);
}

TEST_F(RaycastTest, RaysFindATerrainsHeights) {
  SceneObject* terrain = engine::CreateObject("Terrain");
  terrain->node().SetPosition({100, 0, 100});
  // 3 x 3 samples over 20 x 20 m: a ridge along x = 110 that is 4 m high.
  terrain->AddComponent<engine::TerrainCollider>()->SetHeights(3, {20, 4, 20}, {0, 1, 0, 0, 1, 0, 0, 1, 0});
  RayHit hit;
  auto down = [&](float x, float z) {
    EXPECT_TRUE(PhysicsWorld::Current().Raycast({x, 50, z}, {0, -1, 0}, 100, 0xffffffffu, hit));
    return hit.point.y;
  };
  EXPECT_NEAR(down(110, 105), 4, 1e-3f);
  EXPECT_NEAR(down(105, 115), 2, 1e-3f);
  EXPECT_NEAR(down(101, 101), 0.4f, 1e-3f);
  EXPECT_EQ(hit.object, terrain);
}

TEST_F(RaycastTest, RaysMeetLargeBoxesAndBallsExactly) {
  SceneObject* ground = engine::CreateObject("Ground");
  ground->node().SetPosition({0, -101, 0});
  ground->AddComponent<engine::BoxCollider>()->SetSize({1000, 2, 1000});
  SceneObject* ball = engine::CreateObject("Ball");
  ball->node().SetPosition({300, -50, 300});
  ball->AddComponent<engine::SphereCollider>()->SetRadius(10);
  RayHit hit;
  for (float x : {0.8f, 17.1f, 250.0f}) {
    for (float height : {0.3f, 0.55f, 5.0f}) {
      ASSERT_TRUE(PhysicsWorld::Current().Raycast({x, -100 + height, x}, {0, -1, 0}, 10, 0xffffffffu, hit));
      EXPECT_NEAR(hit.point.y, -100, 1e-4f);
      EXPECT_NEAR(hit.distance, height, 1e-4f);
    }
  }
  ASSERT_TRUE(PhysicsWorld::Current().Raycast({300, -20, 306}, {0, -1, 0}, 100, 0xffffffffu, hit));
  EXPECT_EQ(hit.object, ball);
  EXPECT_NEAR(hit.point.y, -42, 1e-3f);  // 8 m above the centre at 6 m off its axis
  EXPECT_NEAR(hit.normal.z, 0.6f, 1e-4f);
}

// A fan of rays from one point meets exactly what the world's own rays meet: boxes, a
// mesh turned on its side, a terrain, a moving body, behind the mask and the skipped body,
// and rays longer than the neighbourhood is wide.
TEST_F(RaycastTest, RaysAmongANeighbourhoodMeetWhatTheWorldsRaysMeet) {
  SceneObject* side = engine::CreateObject("SideWall");
  side->node().SetPosition({6, 0, 3});
  side->node().SetRotation(engine::math::AngleAxis(90, engine::math::kUp));
  side->AddComponent<engine::MeshCollider>()->SetMesh({{-5, -5, 0}, {-5, 5, 0}, {5, 5, 0}, {5, -5, 0}},
                                                      {0, 1, 2, 0, 2, 3});
  SceneObject* terrain = engine::CreateObject("Terrain");
  terrain->node().SetPosition({-20, -3, -20});
  terrain->AddComponent<engine::TerrainCollider>()->SetHeights(3, {40, 4, 40}, {0, 1, 0, 0, 1, 0, 0, 1, 0});
  SceneObject* rider = engine::CreateObject("Rider");
  rider->node().SetPosition({-4, 0, 2});
  auto* riderBody = rider->AddComponent<engine::RigidBody>();
  riderBody->SetUseGravity(false);
  rider->AddComponent<engine::SphereCollider>();
  SceneObject* self = engine::CreateObject("Self");
  auto* selfBody = self->AddComponent<engine::RigidBody>();
  selfBody->SetUseGravity(false);
  self->AddComponent<engine::BoxCollider>();
  Steps(1);

  struct Case {
    uint32_t mask;
    const engine::RigidBody* ignore;
  };
  const Case cases[] = {{0xffffffffu, selfBody},
                        {~engine::Layers::Mask({"Vehicle"}), selfBody},
                        {~engine::Layers::Mask({"Track", "Default"}), nullptr},
                        {~engine::Layers::Mask({"Track", "Default"}), riderBody},  // nothing near to meet
                        {0xffffffffu, riderBody}};
  const glm::vec3 origin(0, 0.5f, 0);
  int hits = 0;
  auto expectSame = [&](bool hitNear, const RayHit& near, const Case& c, const glm::vec3& direction, float reach,
                        const std::string& ray) {
    RayHit far;
    bool hitFar = PhysicsWorld::Current().CastRay(origin, direction, reach, c.mask, c.ignore, far);
    EXPECT_EQ(hitNear, hitFar) << ray
                               << (hitNear ? " near: " + near.object->name() + " " + std::to_string(near.distance) : "")
                               << (hitFar ? " far: " + far.object->name() : "");
    if (!hitFar || !hitNear) return;
    ++hits;
    EXPECT_EQ(near.collider, far.collider) << ray;
    EXPECT_EQ(near.distance, far.distance) << ray;
    EXPECT_EQ(near.normal, far.normal) << ray;
    EXPECT_EQ(near.triangleIndex, far.triangleIndex) << ray;
  };
  for (const Case& c : cases) {
    engine::RayNeighbourhood around;
    around.Gather(origin, 8, c.mask, c.ignore);
    for (int turn = 0; turn < 24; ++turn) {
      for (float dip : {-0.4f, 0.0f, 0.3f}) {
        float angle = static_cast<float>(turn) * engine::math::kPi / 12;
        glm::vec3 direction(std::sin(angle), dip, std::cos(angle));
        for (float reach : {3.0f, 8.0f, 14.0f}) {
          RayHit near;
          bool hitNear = around.CastRay(origin, direction, reach, near);
          expectSame(
              hitNear, near, c, direction, reach,
              "turn " + std::to_string(turn) + " dip " + std::to_string(dip) + " reach " + std::to_string(reach));
        }
      }
    }
    // A fan from one point, gathered once for all its rays (with rays of no direction, no
    // reach, an undefined direction and a reach beyond the farthest among them).
    for (float dip : {-0.4f, 0.0f, 0.3f}) {
      std::vector<engine::RayNeighbourhood::FanRay> fan;
      for (int turn = 0; turn < 24; ++turn) {
        float angle = static_cast<float>(turn) * engine::math::kPi / 12;
        fan.push_back({glm::vec3(std::sin(angle), dip, std::cos(angle)), turn % 2 ? 8.0f : 3.5f});
      }
      fan.push_back({glm::vec3(0.0f), 5});
      fan.push_back({glm::vec3(0, 0, 1), 0});
      fan.push_back({glm::vec3(std::nanf(""), 0, 1), 5});
      fan.push_back({glm::vec3(0.2f, 0, 1), 2 * PhysicsWorld::kFarthestRay});
      around.GatherFan(origin, fan.data(), fan.size(), c.mask, c.ignore);
      for (size_t i = 0; i < fan.size(); ++i) {
        RayHit near;
        bool hitNear = around.CastFanRay(i, near);
        expectSame(hitNear, near, c, fan[i].direction, fan[i].length,
                   "fan ray " + std::to_string(i) + " dip " + std::to_string(dip));
      }
    }
  }
  EXPECT_GT(hits, 150);  // the rays met things, not only empty air

  engine::RayNeighbourhood around;
  around.Gather(origin, 8, 0xffffffffu, selfBody);
  EXPECT_TRUE(around.HoldsBodies());
  around.Gather(origin, 8, 0xffffffffu, riderBody);
  EXPECT_TRUE(around.HoldsBodies()) << "the skipped rider leaves the own box";
  around.Gather({0, 0.5f, 40}, 8, 0xffffffffu, nullptr);
  EXPECT_FALSE(around.HoldsBodies());
}

// A mesh much larger than one piece of a mesh collider: a rolling grid of 24 by 24 quads.
// Whatever piece a ray meets, it names the mesh's own triangle and its height; moving the
// object, changing its layer or switching the collider off takes every piece along.
TEST_F(RaycastTest, ALargeMeshInPiecesNamesItsTrianglesAndMovesAsOne) {
  constexpr int kQuads = 24;
  std::vector<glm::vec3> vertices;
  for (int i = 0; i <= kQuads; ++i) {
    for (int j = 0; j <= kQuads; ++j) {
      float x = static_cast<float>(j) - 12, z = static_cast<float>(i) + 100;
      vertices.push_back({x, 0.5f * std::sin(x * 0.3f) + 0.3f * std::cos(z * 0.2f), z});
    }
  }
  std::vector<uint32_t> indices;
  for (uint32_t i = 0; i < kQuads; ++i) {
    for (uint32_t j = 0; j < kQuads; ++j) {
      uint32_t a = i * (kQuads + 1) + j, b = a + 1, c = a + kQuads + 1, d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  }
  ASSERT_GT(indices.size() / 3, 4 * engine::MeshCollider::kTrianglesPerPiece);
  SceneObject* ground = engine::CreateObject("Rolling Ground");
  ground->SetLayer(engine::Layers::Index("Track"));
  auto* mesh = ground->AddComponent<engine::MeshCollider>();
  mesh->SetMesh(vertices, indices);

  uint32_t track = engine::Layers::Mask({"Track"});
  auto castDown = [&](const glm::vec3& at, uint32_t mask, RayHit& hit) {
    return PhysicsWorld::Current().Raycast(at + glm::vec3(0, 10, 0), {0, -1, 0}, 20, mask, hit);
  };
  auto centreOf = [&](size_t t) {
    return (vertices[indices[3 * t]] + vertices[indices[3 * t + 1]] + vertices[indices[3 * t + 2]]) / 3.0f;
  };
  for (size_t t = 0; t < indices.size() / 3; ++t) {
    glm::vec3 centre = centreOf(t);
    RayHit hit;
    ASSERT_TRUE(castDown(centre, track, hit)) << "triangle " << t;
    EXPECT_EQ(hit.triangleIndex, static_cast<int>(t));
    EXPECT_EQ(hit.collider, mesh);
    EXPECT_NEAR(hit.point.y, centre.y, 1e-3f) << "triangle " << t;
    EXPECT_GT(hit.normal.y, 0.8f);
  }

  // Inside the first and the last triangle, which lie in pieces far apart.
  glm::vec3 first = centreOf(0), last = centreOf(indices.size() / 3 - 1);
  RayHit hit;
  ground->node().SetPosition({0, 2, 0});
  ASSERT_TRUE(castDown(first, track, hit));
  EXPECT_NEAR(hit.point.y, first.y + 2, 1e-3f);
  ASSERT_TRUE(castDown(last, track, hit)) << "the far corner's piece moved as well";
  EXPECT_NEAR(hit.point.y, last.y + 2, 1e-3f);

  ground->SetLayer(engine::Layers::Index("Default"));
  EXPECT_FALSE(castDown(last, track, hit));
  EXPECT_TRUE(castDown(last, engine::Layers::Mask({"Default"}), hit));

  mesh->SetEnabled(false);
  EXPECT_FALSE(castDown(first, 0xffffffffu, hit));
  EXPECT_FALSE(castDown(last, 0xffffffffu, hit));
}

// Barriers in 2 m sections (two faces and a top), a ring 60 m across and a short straight
// with fewer triangles than one piece holds: made in pieces a few metres long, each is
// split as asked, and a ray at any triangle meets that triangle and names it as the mesh's own.
TEST_F(RaycastTest, ABarrierInShortPiecesKeepsEveryTriangle) {
  struct Barrier {
    const char* name;
    int sections;
    float radius;  // 0: straight along x
    float widest;
    size_t leastPieces;
  };
  const Barrier barriers[] = {
      {"ring", 94, 30, 6, 30},
      {"short straight", 10, 0, 6, 4},
  };
  for (const Barrier& barrier : barriers) {
    SCOPED_TRACE(barrier.name);
    auto along = [&](float u) {
      if (barrier.radius == 0) return glm::vec3(2 * u, 0, 0);
      float angle = 2 * engine::math::kPi * u / static_cast<float>(barrier.sections);
      return glm::vec3(barrier.radius * std::cos(angle), 0, barrier.radius * std::sin(angle));
    };
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
    auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
      auto base = static_cast<uint32_t>(vertices.size());
      vertices.insert(vertices.end(), {a, b, c, d});
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    const glm::vec3 up(0, 1.3f, 0);
    for (int i = 0; i < barrier.sections; ++i) {
      glm::vec3 a = along(static_cast<float>(i)), b = along(static_cast<float>(i + 1));
      glm::vec3 side = glm::normalize(glm::vec3(b.z - a.z, 0, a.x - b.x)) * 0.3f;
      quad(a - side, b - side, b - side + up, a - side + up);
      quad(a + side, a + side + up, b + side + up, b + side);
      quad(a - side + up, b - side + up, b + side + up, a + side + up);
    }
    const glm::vec3 offset(0, 0, 300);  // clear of the fixture's colliders
    SceneObject* wall = engine::CreateObject("Barrier");
    wall->node().SetPosition(offset);
    auto* mesh = wall->AddComponent<engine::MeshCollider>();
    mesh->SetMesh(vertices, indices);
    mesh->SetWidestPiece(barrier.widest);
    Steps(1);
    EXPECT_GE(mesh->pieceCount(), barrier.leastPieces);
    for (size_t t = 0; t < indices.size() / 3; ++t) {
      glm::vec3 a = vertices[indices[3 * t]], b = vertices[indices[3 * t + 1]], c = vertices[indices[3 * t + 2]];
      glm::vec3 centre = offset + (a + b + c) / 3.0f;
      glm::vec3 normal = glm::normalize(glm::cross(b - a, c - a));
      RayHit hit;
      ASSERT_TRUE(PhysicsWorld::Current().Raycast(centre + normal * 0.2f, -normal, 0.4f, 0xffffffffu, hit))
          << "triangle " << t;
      EXPECT_EQ(hit.triangleIndex, static_cast<int>(t));
      EXPECT_EQ(hit.collider, mesh);
      EXPECT_NEAR(hit.distance, 0.2f, 1e-3f) << "triangle " << t;
    }
    engine::Destroy(wall);
    Steps(1);
  }
}

// A ray may meet a body only where one is in its way: static boxes and walls do not count,
// nor the skipped body; a ray reaching out of the neighbourhood cannot be ruled out.
TEST_F(RaycastTest, ANeighbourhoodRulesOutRaysThatMeetNoBody) {
  SceneObject* moving = engine::CreateObject("Moving");
  moving->node().SetPosition({3, 0, 5});
  moving->AddComponent<engine::SphereCollider>();
  auto* body = moving->AddComponent<engine::RigidBody>();
  body->SetUseGravity(false);
  engine().Tick(engine::Time::kFixedStepTime);

  struct RayCase {
    glm::vec3 origin, direction;
    float reach;
    bool mayMeet;
  };
  const RayCase cases[] = {
      {{3, 0, 0}, {0, 0, 1}, 8, true},    // straight at the body
      {{0, 0, 0}, {0, 0, 1}, 8, false},   // at the static box and the wall only
      {{3, 0, 0}, {0, 0, -1}, 8, false},  // away from it
      {{3, 0, 0}, {0, 0, 1}, 3, false},   // short of it
      {{0, 0, 0}, {0, 0, 1}, 30, true},   // out of the neighbourhood: not ruled out
  };
  engine::RayNeighbourhood around;
  around.Gather({0, 0, 0}, 8, 0xffffffffu, nullptr);
  for (const RayCase& ray : cases) {
    EXPECT_EQ(around.MayMeetBody(ray.origin, ray.direction, ray.reach), ray.mayMeet)
        << ray.origin.x << " towards z " << ray.direction.z << " for " << ray.reach << " m";
  }
  around.Gather({0, 0, 0}, 8, 0xffffffffu, body);
  EXPECT_FALSE(around.MayMeetBody({3, 0, 0}, {0, 0, 1}, 8)) << "the skipped body";
}

// A body in several parts, far from the fixture: a ray may meet it through any one of them,
// the last part as well as the first, and through none when it passes between them.
TEST_F(RaycastTest, ANeighbourhoodFindsABodyThroughAnyOfItsParts) {
  SceneObject* bike = engine::CreateObject("Bike");
  bike->node().SetPosition({40, 0, 5});
  for (float x : {-3.0f, 0.0f, 3.0f}) {
    SceneObject* part = engine::CreateObject("Part", &bike->node());
    part->node().SetLocalPosition({x, 0, 0});
    part->AddComponent<engine::BoxCollider>();
  }
  auto* body = bike->AddComponent<engine::RigidBody>();
  body->SetUseGravity(false);
  engine().Tick(engine::Time::kFixedStepTime);

  const struct {
    float x;
    bool mayMeet;
  } rays[] = {{37, true}, {40, true}, {43, true}, {38.5f, false}, {41.5f, false}, {45, false}};
  engine::RayNeighbourhood around;
  around.GatherBodies({40, 0, 0}, 8, 0xffffffffu, nullptr);
  for (const auto& ray : rays) {
    EXPECT_EQ(around.MayMeetBody({ray.x, 0, 0}, {0, 0, 1}, 8), ray.mayMeet) << "along z from x " << ray.x;
  }
}

// Short rays find the static colliders through the world's grid of them, meeting the
// meshes' triangles there; a neighbourhood too wide for the grid hands every collider to
// the physics library's own tests. Both must meet the same thing at the same place, from
// above, from below (a mesh's back face) and sideways, on meshes whole and in pieces.
TEST_F(RaycastTest, RaysThroughTheStaticGridMeetWhatTheLibrarysOwnTestsMeet) {
  SceneObject* slope = engine::CreateObject("Slope");
  slope->node().SetPosition({0, -1, 4});
  slope->node().SetRotation(engine::math::AngleAxis(-20, engine::math::kRight));
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  for (int i = 0; i <= 12; ++i) {
    for (int j = 0; j <= 12; ++j) {
      float x = static_cast<float>(j) - 6, z = static_cast<float>(i) - 6;
      vertices.push_back({x, 0.2f * std::sin(x + z), z});
    }
  }
  for (uint32_t i = 0; i < 12; ++i) {
    for (uint32_t j = 0; j < 12; ++j) {
      uint32_t a = i * 13 + j, b = a + 1, c = a + 13, d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  }
  slope->AddComponent<engine::MeshCollider>()->SetMesh(vertices, indices);
  SceneObject* terrain = engine::CreateObject("Terrain");
  terrain->node().SetPosition({-20, -3, -20});
  terrain->AddComponent<engine::TerrainCollider>()->SetHeights(3, {40, 4, 40}, {0, 1, 0, 0, 1, 0, 0, 1, 0});
  SceneObject* rider = engine::CreateObject("Rider");
  rider->node().SetPosition({-3, 0.5f, 6});
  auto* riderBody = rider->AddComponent<engine::RigidBody>();
  riderBody->SetUseGravity(false);
  rider->AddComponent<engine::SphereCollider>();
  // Far away, so that the grid is large and a wide neighbourhood is too much for it.
  SceneObject* far = engine::CreateObject("FarPost");
  far->node().SetPosition({1500, 0, 1500});
  far->AddComponent<engine::BoxCollider>();
  Steps(1);

  engine::RayNeighbourhood everything;
  everything.Gather({0, 0, 0}, 1000, 0xffffffffu, nullptr);
  int hits = 0, meshHits = 0;
  for (int turn = 0; turn < 16; ++turn) {
    for (float dip : {-3.0f, -0.5f, 0.0f, 0.4f, 3.0f}) {
      for (const glm::vec3& origin : {glm::vec3(0, 0.5f, 0), glm::vec3(1.3f, -2.5f, 3.1f), glm::vec3(-2, 2, 7)}) {
        float angle = (static_cast<float>(turn) + 0.13f) * engine::math::kPi / 8;  // off the meshes' edges
        glm::vec3 direction(std::sin(angle), dip, std::cos(angle));
        RayHit grid, library;
        bool hitGrid = PhysicsWorld::Current().CastRay(origin, direction, 12, 0xffffffffu, nullptr, grid);
        bool hitLibrary = everything.CastRay(origin, direction, 12, library);
        std::string ray =
            "turn " + std::to_string(turn) + " dip " + std::to_string(dip) + " from y " + std::to_string(origin.y);
        ASSERT_EQ(hitGrid, hitLibrary) << ray << (hitGrid ? " grid: " + grid.object->name() : "")
                                       << (hitLibrary ? " library: " + library.object->name() : "");
        if (!hitGrid) continue;
        ++hits;
        if (grid.triangleIndex >= 0) ++meshHits;
        EXPECT_EQ(grid.collider, library.collider) << ray;
        EXPECT_EQ(grid.triangleIndex, library.triangleIndex) << ray;
        EXPECT_NEAR(grid.distance, library.distance, 1e-4f) << ray;
        EXPECT_NEAR(glm::length(grid.point - library.point), 0, 1e-4f) << ray;
        EXPECT_NEAR(glm::length(grid.normal - library.normal), 0, 1e-4f) << ray;
      }
    }
  }
  EXPECT_GT(meshHits, 60);
  EXPECT_GT(hits, meshHits);

  // A static collider that comes, moves or goes after rays were cast is seen at once.
  RayHit hit;
  SceneObject* gate = engine::CreateObject("Gate");
  gate->node().SetPosition({0, 0, 3});
  auto* gateMesh = gate->AddComponent<engine::MeshCollider>();
  gateMesh->SetMesh({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2, 0, 2, 3});
  ASSERT_TRUE(Cast({0, 0, 0}, 0xffffffffu, hit, 8));
  EXPECT_EQ(hit.object, gate);
  gate->node().SetPosition({0, 0, 4});
  ASSERT_TRUE(Cast({0, 0, 0}, 0xffffffffu, hit, 8));
  EXPECT_EQ(hit.object, gate);
  EXPECT_NEAR(hit.distance, 4, 1e-4f);
  engine::Destroy(gate);
  Steps(1);
  ASSERT_TRUE(Cast({0, 0, 0}, 0xffffffffu, hit, 8));
  EXPECT_EQ(hit.object->name(), "VehicleBox");
}

// A wheel's ray ends just above the ground or just in it. Through the grid, a ray that stays
// clear of a terrain is told so without the physics library's walk of the field; it must
// still meet the terrain exactly when the library's own test does, also over quads whose
// corners do not lie in one plane (either diagonal), and for slanted rays and rays from below.
TEST_F(RaycastTest, ShortRaysEndingNearATerrainMeetItWhenTheLibrarysOwnTestDoes) {
  SceneObject* terrain = engine::CreateObject("Terrain");
  terrain->node().SetPosition({-20, -3, -20});
  std::vector<float> heights;
  for (int z = 0; z < 5; ++z) {
    for (int x = 0; x < 5; ++x) heights.push_back(static_cast<float>((x * 7 + z * 3) % 5) / 4);
  }
  terrain->AddComponent<engine::TerrainCollider>()->SetHeights(5, {40, 4, 40}, heights);
  SceneObject* far = engine::CreateObject("FarPost");  // makes a wide neighbourhood too much for the grid
  far->node().SetPosition({1500, 0, 1500});
  far->AddComponent<engine::BoxCollider>();
  Steps(1);

  engine::RayNeighbourhood everything;
  everything.Gather({0, 0, 0}, 1000, 0xffffffffu, nullptr);
  int checked = 0;
  const glm::vec3 directions[] = {{0, -1, 0}, glm::normalize(glm::vec3(0.27f, -1, 0.1f)), {0, 1, 0}};
  for (float x = -18.7f; x < 19; x += 3.3f) {
    for (float z = -18.3f; z < 19; z += 4.1f) {
      for (const glm::vec3& direction : directions) {
        glm::vec3 origin(x, direction.y < 0 ? 3.0f : -6.0f, z);
        RayHit surface;
        ASSERT_TRUE(everything.CastRay(origin, direction, 20, surface)) << x << ", " << z;
        if (surface.object != terrain) continue;
        for (float past : {-0.05f, -0.01f, -0.006f, -0.004f, -0.001f, 0.001f, 0.004f, 0.01f}) {
          RayHit grid, library;
          float reach = surface.distance + past;
          bool hitGrid = PhysicsWorld::Current().CastRay(origin, direction, reach, 0xffffffffu, nullptr, grid);
          bool hitLibrary = everything.CastRay(origin, direction, reach, library);
          std::string ray = "from (" + std::to_string(x) + ", " + std::to_string(z) + ") up " +
                            std::to_string(direction.y) + ", ending " + std::to_string(past) + " past the ground";
          ASSERT_EQ(hitGrid, hitLibrary) << ray;
          ++checked;
          if (!hitGrid) continue;
          EXPECT_EQ(grid.object, terrain) << ray;
          EXPECT_NEAR(grid.distance, library.distance, 1e-4f) << ray;
          EXPECT_NEAR(glm::length(grid.normal - library.normal), 0, 1e-4f) << ray;
        }
      }
    }
  }
  EXPECT_GT(checked, 600);
}

TEST_F(RaycastTest, AZeroDirectionOrReachMeetsNothing) {
  RayHit hit;
  EXPECT_FALSE(PhysicsWorld::Current().Raycast({0, 0, 0}, {0, 0, 0}, 100, 0xffffffffu, hit));
  EXPECT_FALSE(Cast({0, 0, 0}, 0xffffffffu, hit, 0));
}

// A static box at the end of a line of parents, moved by code in every way between looks: by
// its own node, by a parent, twice before a look, after its pose was read, and by a new parent.
// A ray down finds it where it went and no longer where it was, while a body keeps moving nearby.
TEST_F(RaycastTest, AStaticColliderFollowsEveryMoveOfItsNodeOrAParent) {
  SceneObject* top = engine::CreateObject("Top");
  SceneObject* middle = engine::CreateObject("Middle");
  SceneObject* box = engine::CreateObject("HighBox");
  middle->node().SetParent(&top->node());
  box->node().SetParent(&middle->node());
  top->node().SetPosition({0, 50, 40});
  box->AddComponent<engine::BoxCollider>();
  SceneObject* elsewhere = engine::CreateObject("Elsewhere");
  elsewhere->node().SetPosition({100, 50, 40});
  SceneObject* falling = engine::CreateObject("Falling");
  falling->node().SetPosition({-30, 80, 0});
  falling->AddComponent<engine::BoxCollider>();
  falling->AddComponent<engine::RigidBody>();

  auto boxBelow = [](float x) {
    RayHit hit;
    return PhysicsWorld::Current().Raycast({x, 60, 40}, {0, -1, 0}, 20, 0xffffffffu, hit) &&
           hit.object->name() == "HighBox";
  };
  const struct {
    const char* move;
    std::function<void()> act;
    float x;
  } moves[] = {
      {"where it was made", [] {}, 0},
      {"its own node",
       [&] {
         box->node().SetLocalPosition({5, 0, 0});
       },
       5},
      {"the top parent",
       [&] {
         top->node().SetPosition({10, 50, 40});
       },
       15},
      {"the middle parent twice",
       [&] {
         middle->node().SetLocalPosition({3, 0, 0});
         middle->node().SetLocalPosition({-20, 0, 0});
       },
       -5},
      {"the top parent after the pose was read",
       [&] {
         (void)box->node().position();
         top->node().SetPosition({30, 50, 40});
       },
       15},
      {"a new parent, keeping its local pose", [&] { box->node().SetParent(&elsewhere->node(), false); }, 105},
      {"the new parent",
       [&] {
         elsewhere->node().SetPosition({-60, 50, 40});
       },
       -55},
  };
  float was = 0;
  for (const auto& m : moves) {
    m.act();
    engine().Tick(engine::Time::kFixedStepTime);
    EXPECT_TRUE(boxBelow(m.x)) << m.move;
    if (m.x != was) {
      EXPECT_FALSE(boxBelow(was)) << m.move;
    }
    was = m.x;
    engine().Tick(engine::Time::kFixedStepTime);
    EXPECT_TRUE(boxBelow(m.x)) << m.move << ", a step later";
  }
}

// A solid and a trigger two nodes below a body, moved by code in every way between steps: by their
// own nodes, by the node between them and the body (twice before a step), to a new parent on the
// body, and along with the body. A ray down finds the solid where it went, and the trigger, moved
// last into a post, enters it.
TEST_F(RaycastTest, CollidersUnderABodyFollowEveryMoveBetweenThemAndTheBody) {
  SceneObject* rider = engine::CreateObject("Rider");
  rider->node().SetPosition({0, 50, 40});
  SceneObject* middle = engine::CreateObject("Middle", &rider->node());
  SceneObject* other = engine::CreateObject("Other", &rider->node());
  other->node().SetLocalPosition({0, 0, 6});
  SceneObject* part = engine::CreateObject("Part", &middle->node());
  part->AddComponent<engine::BoxCollider>();
  SceneObject* sensor = engine::CreateObject("Sensor", &middle->node());
  sensor->node().SetLocalPosition({0, -10, 0});
  sensor->AddComponent<engine::BoxCollider>()->SetTrigger(true);
  auto* body = rider->AddComponent<engine::RigidBody>();
  body->SetKinematic(true);
  auto* events = rider->AddComponent<physics_test::EventRecorder>();
  SceneObject* post = engine::CreateObject("Post");
  post->node().SetPosition({-40, 40, 40});
  post->AddComponent<engine::BoxCollider>();

  auto partBelow = [](float x, float z = 40) {
    RayHit hit;
    return PhysicsWorld::Current().Raycast({x, 60, z}, {0, -1, 0}, 15, 0xffffffffu, hit) &&
           hit.object->name() == "Part";
  };
  const struct {
    const char* move;
    std::function<void()> act;
    float x, z;
  } moves[] = {
      {"where it was made", [] {}, 0, 40},
      {"its own node",
       [&] {
         part->node().SetLocalPosition({5, 0, 0});
       },
       5, 40},
      {"the node between, twice",
       [&] {
         middle->node().SetLocalPosition({3, 0, 0});
         middle->node().SetLocalPosition({-20, 0, 0});
       },
       -15, 40},
      {"a new parent on the body", [&] { part->node().SetParent(&other->node(), false); }, 5, 46},
      {"the body",
       [&] {
         rider->node().SetPosition({10, 50, 40});
       },
       15, 46},
  };
  for (const auto& m : moves) {
    m.act();
    engine().Tick(engine::Time::kFixedStepTime);
    EXPECT_TRUE(partBelow(m.x, m.z)) << m.move;
    engine().Tick(engine::Time::kFixedStepTime);
    EXPECT_TRUE(partBelow(m.x, m.z)) << m.move << ", a step later";
  }
  EXPECT_FALSE(partBelow(0)) << "nor where it was made";
  ASSERT_TRUE(events->triggers.empty());
  // The sensor hangs at x 10 - 20 = -10 and y 40: its own node takes it the last 30 m to the post.
  sensor->node().SetLocalPosition({-30, -10, 0});
  engine().Tick(engine::Time::kFixedStepTime);
  engine().Tick(engine::Time::kFixedStepTime);
  ASSERT_FALSE(events->triggers.empty());
  EXPECT_EQ(events->triggers.front().otherCollider, "Post");
}

}  // namespace
