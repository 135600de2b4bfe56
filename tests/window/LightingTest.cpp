// Light and air: point lights, ambient light, fog, cut-out surfaces.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "platform/render/RenderSettings.h"

namespace moltarra::testing {
namespace {

using engine::Image;

engine::SceneObject* Shape(engine::MeshPtr mesh, engine::MaterialPtr material, const glm::vec3& position) {
  auto* object = engine::CreateObject("Shape");
  object->node().SetPosition(position);
  object->AddComponent<engine::MeshSource>()->SetMesh(std::move(mesh));
  object->AddComponent<engine::MeshRenderer>()->SetMaterial(std::move(material));
  return object;
}

engine::MaterialPtr Matt(const glm::vec4& colour, bool lit = true) {
  auto material = std::make_shared<engine::Material>();
  material->color = colour;
  material->lit = lit;
  material->specular = 0.0f;
  return material;
}

class LightingTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    camera = MakeCamera({0, 0, 0}, {0, 0, 1});
    camera->backgroundColor = {0, 0, 0, 1};
    settings = engine::CreateObject("World")->AddComponent<engine::RenderSettings>();
  }
  engine::Camera* camera = nullptr;
  engine::RenderSettings* settings = nullptr;
};

TEST_F(LightingTest, PointLightBrightensOnlyWhatIsInItsRange) {
  settings->ambientColor = {0.1f, 0.1f, 0.1f};
  Shape(engine::MeshShapes::Quad({40, 40}), Matt({1, 1, 1, 1}), {0, 0, 10});
  auto* lamp = engine::CreateObject("Lamp");
  lamp->node().SetPosition({-3, 0, 9.5f});  // half a metre from the wall: (1 - 0.5 / 4)^2 of its light
  auto* light = lamp->AddComponent<engine::Light>();
  light->lightType = engine::LightType::Point;
  light->range = 4.0f;
  light->color = {1, 0.5f, 0};
  Tick();
  Image frame = Grab();
  glm::vec3 underLamp = MeanColour(frame, PixelOf(*camera, {-3, 0, 10}, frame));
  glm::vec3 outOfRange = MeanColour(frame, PixelOf(*camera, {4, 0, 10}, frame));
  EXPECT_NEAR(underLamp.x, 0.1f + 0.766f, 0.03f);
  EXPECT_NEAR(underLamp.y, 0.1f + 0.766f * 0.5f, 0.03f);
  EXPECT_NEAR(underLamp.z, 0.1f, 0.02f);
  EXPECT_NEAR(outOfRange.x, 0.1f, 0.02f) << "ambient light only";
  EXPECT_NEAR(outOfRange.z, 0.1f, 0.02f);
}

TEST_F(LightingTest, FogHidesTheDistanceInItsColour) {
  settings->fogMode = engine::FogMode::Linear;
  settings->fogStart = 0.0f;
  settings->fogEnd = 100.0f;
  settings->fogColor = {0.2f, 0.4f, 0.9f};
  Shape(engine::MeshShapes::Quad({1, 1}), Matt({1, 1, 1, 1}, false), {-1, 0, 5});
  Shape(engine::MeshShapes::Quad({16, 16}), Matt({1, 1, 1, 1}, false), {12, 0, 90});
  Tick();
  Image frame = Grab();
  glm::vec3 near = MeanColour(frame, PixelOf(*camera, {-1, 0, 5}, frame), 1);
  glm::vec3 far = MeanColour(frame, PixelOf(*camera, {12, 0, 90}, frame), 1);
  // Linear fog: visible share = (end - distance) / (end - start).
  EXPECT_NEAR(near.z, 0.95f * 1.0f + 0.05f * 0.9f, 0.03f);
  EXPECT_NEAR(far.x, 0.1f * 1.0f + 0.9f * 0.2f, 0.03f);
  EXPECT_NEAR(far.y, 0.1f * 1.0f + 0.9f * 0.4f, 0.03f);

  settings->fogMode = engine::FogMode::None;
  Tick();
  EXPECT_GT(MeanColour(Grab(), PixelOf(*camera, {12, 0, 90}, frame), 1).x, 0.98f);
}

TEST_F(LightingTest, CutoutSurfacesLeaveHolesWhereTheTextureIsClear) {
  Shape(engine::MeshShapes::Quad({40, 40}), Matt({0, 0, 1, 1}, false), {0, 0, 10});
  Image fence(2, 1, {255, 255, 255, 255});
  fence.Set(1, 0, {255, 255, 255, 0});  // the right half is clear
  auto material = Matt({1, 0, 0, 1}, false);
  material->renderMode = engine::RenderMode::Cutout;
  material->texture = engine::Texture::FromImage("Fence", fence);
  material->texture->filter = engine::TextureFilter::Nearest;
  Shape(engine::MeshShapes::Quad({4, 2}), material, {0, 0, 5});
  Tick();
  Image frame = Grab();
  EXPECT_EQ(frame.At(PixelOf(*camera, {-1, 0, 5}, frame).x, kHeight / 2), glm::u8vec4(255, 0, 0, 255));
  EXPECT_EQ(frame.At(PixelOf(*camera, {1, 0, 5}, frame).x, kHeight / 2), glm::u8vec4(0, 0, 255, 255))
      << "the wall behind shows through the hole";
}

}  // namespace
}  // namespace moltarra::testing
