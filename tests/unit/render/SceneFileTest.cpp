// The render components as designers write them in scene and template files.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshSource.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Terrain.h"
#include "platform/resources/SceneFile.h"
#include "support/LogCapture.h"

namespace moltarra::testing {

using testing_support::LogCapture;
namespace {

// The test looks these objects up by name, so a rename here needs the same rename there. Between
// them they use the different ways a field can be written: enum values as strings, vectors as
// arrays, and a mesh either as an object with a shape and size or as a bare shape name.
constexpr const char* kScene = R"({"objects": [
  {"name": "Minimap_Camera", "components": [{"type": "Camera", "depth": 2, "fieldOfView": 40,
      "clear": "DepthOnly", "rect": [0.75, 0.75, 0.25, 0.25], "orthographic": true, "orthographicSize": 80,
      "backgroundColor": [0, 0, 0, 1], "drawLayers": 5}]},
  {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "lightType": "Directional",
      "color": [1, 0.9, 0.8], "intensity": 1.2, "shadows": true, "shadowDistance": 60}]},
  {"name": "World", "components": [{"type": "RenderSettings", "fogMode": "Linear", "fogStart": 20, "fogEnd": 300,
      "ambientColor": [0.3, 0.3, 0.4]}]},
  {"name": "Chassis", "components": [
      {"type": "MeshSource", "mesh": {"shape": "Box", "size": [1, 0.5, 2]}},
      {"type": "MeshRenderer", "materials": ["Material/Paint", "Paint"], "castShadows": false}]},
  {"name": "Wheel", "components": [{"type": "MeshSource", "mesh": "Cylinder"}, {"type": "MeshRenderer"}]},
  {"name": "Nitro", "components": [{"type": "ParticleEmitter", "emissionRate": 0, "lifetime": 0.3,
      "startColor": [0.3, 0.6, 1, 1], "additive": true}]},
  {"name": "Ground", "components": [{"type": "Terrain", "size": [500, 30, 400],
      "layers": [{"texture": "grass", "tileSize": [8, 8]}, {"texture": "sand"}]}]}
]})";

// The empty subclass gives the suite its own name, which also becomes part of the temporary
// folder's name.
class RenderSceneFileTest : public RenderFixture {};

TEST_F(RenderSceneFileTest, EveryRenderComponentLoadsItsDesignerFields) {
  // The scene refers to these three assets by name. They must exist before LoadText, since a
  // missing one would log an error and fail the checks below.
  WriteFile("materials/Paint.json", R"({"color": [0.8, 0.1, 0.1, 1]})");
  WritePng("textures/grass.png", engine::Image(2, 2, {0, 200, 0, 255}));
  WritePng("textures/sand.png", engine::Image(2, 2, {200, 200, 0, 255}));
  LogCapture log;
  auto result = engine::SceneFile::LoadText(kScene, "render test scene", engine_.activeScene());
  EXPECT_EQ(result.errors, 0);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.errors().empty()) << log.errors().front();

  auto* minimap = engine::Find("Minimap_Camera")->GetComponent<engine::Camera>();
  EXPECT_EQ(minimap->depth, 2.0f);
  EXPECT_EQ(minimap->clear, engine::CameraClear::DepthOnly);
  // 0.75 and 0.25 are exact in binary, so plain equality works; values such as 1.2 below need the
  // tolerant comparison.
  EXPECT_EQ(minimap->rect, glm::vec4(0.75f, 0.75f, 0.25f, 0.25f));
  EXPECT_TRUE(minimap->orthographic);
  EXPECT_EQ(minimap->drawLayers, 5u);

  auto* sun = engine::Find("Sun")->GetComponent<engine::Light>();
  EXPECT_EQ(sun->lightType, engine::LightType::Directional);
  EXPECT_FLOAT_EQ(sun->intensity, 1.2f);
  EXPECT_FLOAT_EQ(sun->shadowDistance, 60.0f);

  engine::Environment environment = engine::RenderSettings::Current();
  EXPECT_EQ(environment.fogMode, engine::FogMode::Linear);
  EXPECT_FLOAT_EQ(environment.fogEnd, 300.0f);

  auto* chassis = engine::Find("Chassis");
  // The box measures exactly what the scene says, so "size" holds full edge lengths and not half
  // extents.
  EXPECT_EQ(chassis->GetComponent<engine::MeshSource>()->mesh()->bounds().size(), glm::vec3(1, 0.5f, 2));
  auto* paint = chassis->GetComponent<engine::MeshRenderer>();
  ASSERT_EQ(paint->materialCount(), 2);
  // "Material/Paint" and "Paint" must lead to the same cached object, so the slots are compared by
  // pointer and not by content.
  EXPECT_EQ(paint->materials()[0], paint->materials()[1]);
  EXPECT_EQ(paint->firstMaterial()->color, glm::vec4(0.8f, 0.1f, 0.1f, 1));
  EXPECT_FALSE(paint->castShadows);
  EXPECT_EQ(engine::Find("Wheel")->GetComponent<engine::MeshSource>()->mesh()->name, "Cylinder");
  // Wheel lists no materials, and its renderer then has no slots at all, not one filled with a
  // default.
  EXPECT_EQ(engine::Find("Wheel")->GetComponent<engine::Renderer>()->materialCount(), 0);

  auto* nitro = engine::Find("Nitro")->GetComponent<engine::ParticleEmitter>();
  EXPECT_TRUE(nitro->additive);
  EXPECT_FLOAT_EQ(nitro->lifetime, 0.3f);

  auto* ground = engine::Terrain::Active();
  ASSERT_NE(ground, nullptr);
  ASSERT_EQ(ground->layerCount(), 2);
  // Loading the name again returns the cached texture, so equal pointers show that the layer went
  // through the same cache.
  EXPECT_EQ(ground->layers[0].texture, engine::Texture::Load("grass"));
  EXPECT_EQ(ground->layers[0].tileSize, glm::vec2(8, 8));
  EXPECT_EQ(ground->layers[1].texture->name(), "sand");
  EXPECT_EQ(ground->size, glm::vec3(500, 30, 400));
}

}  // namespace
}  // namespace moltarra::testing
