// Surfaces on screen: the missing-texture stand-in, see-through materials, particles,
// blended terrain layers.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Terrain.h"
#include "platform/render/Texture.h"
#include "support/LogCapture.h"

namespace moltarra::testing {

using testing_support::LogCapture;
namespace {

using engine::Image;

engine::SceneObject* Quad(const glm::vec3& position, engine::MaterialPtr material, float size) {
  auto* object = engine::CreateObject("Quad");
  object->node().SetPosition(position);
  object->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Quad({size, size}));
  object->AddComponent<engine::MeshRenderer>()->SetMaterial(std::move(material));
  return object;
}

std::shared_ptr<engine::Texture> Solid(glm::u8vec4 colour) {
  return engine::Texture::FromImage("Solid", Image(8, 8, colour));
}

class SurfacesTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    camera = MakeCamera({0, 0, 0}, {0, 0, 1});
    camera->backgroundColor = {0, 0, 0, 1};
  }
  engine::Camera* camera = nullptr;
};

TEST_F(SurfacesTest, MissingTextureDrawsTheCheckAndLogsOneLine) {
  LogCapture log;
  auto material = Flat({1, 1, 1, 1});
  material->texture = engine::Texture::Load("no-such-texture-for-the-test");
  Quad({0, 0, 5}, material, 4.0f);
  auto again = Flat({1, 1, 1, 1});
  again->texture = engine::Texture::Load("no-such-texture-for-the-test");
  Tick();
  Image frame = Grab();

  int magenta = 0, black = 0, other = 0;
  for (int y = kHeight / 2 - 60; y < kHeight / 2 + 60; ++y) {
    for (int x = kWidth / 2 - 60; x < kWidth / 2 + 60; ++x) {
      glm::u8vec4 p = frame.At(x, y);
      if (p.x > 240 && p.y < 15 && p.z > 240) {
        ++magenta;
      } else if (p.x < 15 && p.y < 15 && p.z < 15) {
        ++black;
      } else {
        ++other;
      }
    }
  }
  EXPECT_GT(magenta, 4000);
  EXPECT_GT(black, 4000);
  EXPECT_LT(other, 2000);  // only the edges between cells blend
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("no-such-texture-for-the-test"), std::string::npos);
}

TEST_F(SurfacesTest, SeeThroughMaterialsBlendWithWhatIsBehind) {
  Quad({0, 0, 10}, Flat({0, 0, 1, 1}), 40.0f);  // blue wall behind
  auto glass = Flat({1, 0, 0, 0.5f});
  glass->renderMode = engine::RenderMode::Transparent;
  Quad({0, 0, 5}, glass, 2.0f);
  Tick();
  glm::vec3 blended = MeanColour(Grab(), {kWidth / 2, kHeight / 2});
  EXPECT_NEAR(blended.x, 0.5f, 0.03f);
  EXPECT_NEAR(blended.y, 0.0f, 0.03f);
  EXPECT_NEAR(blended.z, 0.5f, 0.03f);
}

TEST_F(SurfacesTest, GhostMaterialLetsTheBackgroundThrough) {
  auto* sun = engine::CreateObject("Sun");
  sun->node().SetRotation(engine::math::LookRotation({0.3f, -0.5f, 1.0f}));
  sun->AddComponent<engine::Light>();
  Quad({0, 0, 12}, Flat({1, 1, 0, 1}), 40.0f);  // yellow wall
  auto ghost = engine::Material::Load("Material/GhostMaterial");
  ASSERT_EQ(ghost->renderMode, engine::RenderMode::Transparent);
  auto* bike = engine::CreateObject("Ghost");
  bike->node().SetPosition({0, 0, 5});
  bike->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Box({2, 2, 2}));
  bike->AddComponent<engine::MeshRenderer>()->SetMaterial(ghost);
  Tick();
  Image frame = Grab();
  glm::vec3 wall = MeanColour(frame, {20, 20});
  glm::vec3 through = MeanColour(frame, {kWidth / 2, kHeight / 2});
  EXPECT_GT(through.x, 0.5f) << "the yellow wall shows through";
  EXPECT_GT(through.z, wall.z + 0.15f) << "tinted by the ghost's blue";
}

TEST_F(SurfacesTest, ParticlesShowAsSpotsAroundTheEmitter) {
  auto* smoke = engine::CreateObject("Nitro");
  smoke->node().SetPosition({0, 0, 6});
  smoke->node().LookAt({0, 1, 6});
  auto* emitter = smoke->AddComponent<engine::ParticleEmitter>();
  emitter->emissionRate = 200.0f;
  emitter->startSpeed = 0.5f;
  emitter->startSize = 0.8f;
  emitter->endSize = 0.8f;
  emitter->startColor = emitter->endColor = {1.0f, 0.6f, 0.1f, 1.0f};
  Tick(20);
  ASSERT_GT(emitter->particleCount(), 20);
  Image frame = Grab();
  glm::vec3 near = MeanColour(frame, PixelOf(*camera, {0, 0.3f, 6}, frame), 2);
  glm::vec3 far = MeanColour(frame, {20, 20});
  EXPECT_GT(near.x, 0.5f);
  EXPECT_GT(near.x, near.z + 0.3f);
  EXPECT_LT(Brightness(far), 0.02f);

  emitter->emissionRate = 0.0f;  // the flames die down as the nitro runs out
  Tick(90);
  EXPECT_EQ(emitter->particleCount(), 0);
  EXPECT_LT(Brightness(MeanColour(Grab(), PixelOf(*camera, {0, 0.3f, 6}, frame), 2)), 0.02f);
}

TEST_F(SurfacesTest, TerrainBlendsItsGroundLayersByTheMixMap) {
  auto* sun = engine::CreateObject("Sun");
  sun->node().SetRotation(engine::math::LookRotation({0.0f, -1.0f, 0.2f}));
  sun->AddComponent<engine::Light>()->shadows = false;
  auto* ground = engine::CreateObject("Terrain");
  ground->node().SetPosition({-10, -2, 0});
  auto* terrain = ground->AddComponent<engine::Terrain>();
  terrain->size = {20, 1, 20};
  terrain->layers = {{Solid({220, 30, 30, 255}), {5, 5}}, {Solid({30, 30, 220, 255}), {5, 5}}};
  // Cells: the left one all layer 0, the right one all layer 1.
  terrain->SetMixMap(2, 1, 2, {1, 0, 0, 1});
  camera->node().SetPosition({0, 10, 10});
  camera->node().LookAt({0, -2, 10});
  Tick();
  Image frame = Grab();
  glm::vec3 left = MeanColour(frame, PixelOf(*camera, {-5, -2, 10}, frame));
  glm::vec3 right = MeanColour(frame, PixelOf(*camera, {5, -2, 10}, frame));
  EXPECT_GT(left.x, 2.0f * left.z) << "layer 0 on the left";
  EXPECT_GT(right.z, 2.0f * right.x) << "layer 1 on the right";
}

}  // namespace
}  // namespace moltarra::testing
