// Surfaces on screen: the missing-texture stand-in, see-through materials, particles,
// blended terrain layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// However many ground layers a terrain has (the shader reads only those), each shows
// where the mix map paints it.
TEST_F(SurfacesTest, TerrainShowsEachOfItsLayersWhereThePaintIs) {
  const std::vector<glm::vec3> palette = {
      {0.86f, 0.12f, 0.12f}, {0.12f, 0.12f, 0.86f}, {0.12f, 0.8f, 0.12f}, {0.86f, 0.8f, 0.12f}};
  auto* sun = engine::CreateObject("Sun");
  sun->node().SetRotation(engine::math::LookRotation({0.0f, -1.0f, 0.2f}));
  sun->AddComponent<engine::Light>()->shadows = false;
  camera->node().SetPosition({0, 10, 10});
  camera->node().LookAt({0, -2, 10});
  for (int layers = 1; layers <= 4; ++layers) {
    SCOPED_TRACE(::testing::Message() << layers << " layers");
    auto* ground = engine::CreateObject("Terrain");
    ground->node().SetPosition({-10, -2, 0});
    auto* terrain = ground->AddComponent<engine::Terrain>();
    terrain->size = {20, 1, 20};
    // One cell across for each layer, painted all that layer.
    std::vector<float> mix(static_cast<size_t>(layers * layers), 0.0f);
    for (int i = 0; i < layers; ++i) {
      terrain->layers.push_back({Solid(glm::u8vec4(glm::vec4(palette[i], 1.0f) * 255.0f)), {5, 5}});
      mix[static_cast<size_t>(i * layers + i)] = 1.0f;
    }
    terrain->SetMixMap(layers, 1, layers, std::move(mix));
    Tick();
    Image frame = Grab();
    for (int i = 0; i < layers; ++i) {
      float x = -10.0f + (i + 0.5f) * 20.0f / layers;
      glm::vec3 seen = glm::normalize(MeanColour(frame, PixelOf(*camera, {x, -2, 10}, frame), 2));
      auto nearest = std::min_element(palette.begin(), palette.begin() + layers, [&](glm::vec3 a, glm::vec3 b) {
        return glm::distance(glm::normalize(a), seen) < glm::distance(glm::normalize(b), seen);
      });
      EXPECT_EQ(nearest - palette.begin(), i) << "cell " << i;
    }
    engine::Destroy(ground);
    Tick();
  }
}

// Paint of the second layer on one corner of a terrain shows there and only there, though the
// chunks without any of it are drawn reading the first layer alone.
TEST_F(SurfacesTest, TerrainPaintShowsWhereTheMixMapPutsItInEveryChunk) {
  auto* sun = engine::CreateObject("Sun");
  sun->node().SetRotation(engine::math::LookRotation({0.0f, -1.0f, 0.2f}));
  sun->AddComponent<engine::Light>()->shadows = false;
  auto* ground = engine::CreateObject("Terrain");
  ground->node().SetPosition({-16, -2, 0});
  auto* terrain = ground->AddComponent<engine::Terrain>();
  terrain->size = {32, 1, 32};
  terrain->layers = {{Solid({220, 30, 30, 255}), {4, 4}}, {Solid({30, 30, 220, 255}), {4, 4}}};
  terrain->SetHeights(33, 33, std::vector<float>(33 * 33, 0.0f));  // 2 x 2 chunks
  // Layer 1 on cells x 20..27, z 20..27 (metres 4..12 right of the middle, 20..28 ahead).
  std::vector<float> mix(32 * 32 * 2, 0.0f);
  for (int z = 0; z < 32; ++z) {
    for (int x = 0; x < 32; ++x) mix[(z * 32 + x) * 2 + (x >= 20 && x < 28 && z >= 20 && z < 28 ? 1 : 0)] = 1.0f;
  }
  terrain->SetMixMap(32, 32, 2, std::move(mix));
  camera->node().SetPosition({0, 30, 16});
  camera->node().LookAt({0, -2, 16.01f});
  Tick();
  Image frame = Grab();
  const std::pair<glm::vec3, bool> places[] = {
      {{8, -2, 24}, true}, {{-8, -2, 24}, false}, {{8, -2, 8}, false}, {{-8, -2, 8}, false}};
  for (const auto& [place, painted] : places) {
    const glm::vec3 seen = MeanColour(frame, PixelOf(*camera, place, frame), 2);
    EXPECT_EQ(seen.z > seen.x, painted) << "at x " << place.x << ", z " << place.z;
  }
}

// A big terrain seen from near its corner: the chunks out of view are left out, and the
// ground still covers the whole lower half of the picture.
TEST_F(SurfacesTest, TerrainChunksOutOfViewAreLeftOutAndTheGroundHasNoHoles) {
  auto* sun = engine::CreateObject("Sun");
  sun->node().SetRotation(engine::math::LookRotation({0.3f, -1.0f, 0.2f}));
  sun->AddComponent<engine::Light>()->shadows = false;
  auto* ground = engine::CreateObject("Terrain");
  ground->node().SetPosition({-20, -2, -20});
  auto* terrain = ground->AddComponent<engine::Terrain>();
  terrain->size = {400, 4, 400};
  terrain->layers = {{Solid({60, 200, 60, 255}), {5, 5}}};
  std::vector<float> heights(129 * 129);
  for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>((i * 37) % 11) / 11.0f;
  terrain->SetHeights(129, 129, heights);
  camera->farPlane = 1000.0f;
  camera->node().SetPosition({0, 6, 0});
  camera->node().LookAt({0, 0, -15});  // towards the near edge: the rest of the terrain is behind
  Tick(2);
  Image frame = Grab();
  int wholeTerrain = 0;
  for (int chunk = 0; chunk < terrain->data()->chunkCount(); ++chunk)
    wholeTerrain += terrain->data()->mesh->subMeshes[chunk].triangleCount();
  EXPECT_GT(renderer().lastFrameStats().triangles, 0);
  EXPECT_LT(renderer().lastFrameStats().triangles, wholeTerrain / 2);
  for (int y = frame.height / 2 + 8; y < frame.height; y += 9) {
    for (int x = 2; x < frame.width; x += 17) {
      glm::vec3 c = glm::vec3(glm::vec4(frame.At(x, y))) / 255.0f;
      ASSERT_GT(c.y, c.x + 0.1f) << "ground at " << x << ", " << y;
    }
  }
}

// A bumpy terrain seen from well beyond its edge: every chunk is far, drawn coarser, and
// the ground shows everywhere on it, with no gap between the chunks.
TEST_F(SurfacesTest, FarTerrainIsDrawnCoarserWithoutGaps) {
  auto* sun = engine::CreateObject("Sun");
  sun->node().SetRotation(engine::math::LookRotation({0.3f, -1.0f, 0.2f}));
  sun->AddComponent<engine::Light>()->shadows = false;
  auto* ground = engine::CreateObject("Terrain");
  auto* terrain = ground->AddComponent<engine::Terrain>();
  terrain->size = {400, 4, 400};
  terrain->layers = {{Solid({60, 200, 60, 255}), {5, 5}}};
  std::vector<float> heights(129 * 129);
  for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>((i * 37) % 11) / 11.0f;
  terrain->SetHeights(129, 129, heights);
  camera->farPlane = 2000.0f;
  camera->node().SetPosition({200, 120, -260});
  camera->node().LookAt({200, 0, 200});
  Tick(2);
  Image frame = Grab();
  const engine::TerrainData& data = *terrain->data();
  const int coarseChunk = data.mesh->subMeshes[data.CoarseSubMesh(0)].triangleCount();
  const int triangles = renderer().lastFrameStats().triangles;
  EXPECT_GT(triangles, 0);
  EXPECT_EQ(triangles % coarseChunk, 0) << "a chunk drawn in full";
  for (float z = 10; z < 400; z += 23) {
    for (float x = 10; x < 400; x += 23) {
      glm::ivec2 pixel = PixelOf(*camera, {x, 1, z}, frame);
      if (pixel.x < 1 || pixel.y < 1 || pixel.x >= frame.width - 1 || pixel.y >= frame.height - 1) continue;
      glm::vec3 c = glm::vec3(glm::vec4(frame.At(pixel.x, pixel.y))) / 255.0f;
      ASSERT_GT(c.y, c.x + 0.1f) << "ground at " << x << ", " << z;
    }
  }
}

// A flat strip along z from -length/2 to +length/2, 8 m wide, one sub-mesh per `partLength`
// metres (a track's road is made so).
engine::MeshPtr StripInParts(float length, float partLength) {
  auto mesh = std::make_shared<engine::Mesh>("Strip");
  const int rows = static_cast<int>(length / 2.0f) + 1;
  for (int r = 0; r < rows; ++r) {
    const float z = -length / 2 + 2.0f * r;
    mesh->vertices.insert(mesh->vertices.end(), {{-4, 0, z}, {4, 0, z}});
    mesh->normals.insert(mesh->normals.end(), 2, {0, 1, 0});
  }
  const int rowsPerPart = static_cast<int>(partLength / 2.0f);
  for (uint32_t r = 0; r + 1 < static_cast<uint32_t>(rows); ++r) {
    if (r % rowsPerPart == 0) mesh->subMeshes.emplace_back();
    const uint32_t l0 = r * 2, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    mesh->subMeshes.back().indices.insert(mesh->subMeshes.back().indices.end(), {l0, r1, r0, l0, l1, r1});
  }
  mesh->Changed();
  return mesh;
}

// A long strip made in parts, seen from its middle looking one way along it: the parts
// behind are left out, the ones ahead go in one draw, and the strip shows without a gap.
TEST_F(SurfacesTest, AMeshInPartsDrawsOnlyThePartsInViewInOneDraw) {
  engine::MeshPtr strip = StripInParts(400.0f, 20.0f);
  ASSERT_EQ(strip->subMeshCount(), 20);
  auto* road = engine::CreateObject("Strip");
  road->AddComponent<engine::MeshSource>()->SetMesh(strip);
  road->AddComponent<engine::MeshRenderer>()->SetMaterial(Flat({0.9f, 0.9f, 0.1f, 1.0f}));
  camera->farPlane = 1000.0f;
  camera->node().SetPosition({0, 3, 0});
  camera->node().LookAt({0, 0, 30});
  Tick(2);
  Image frame = Grab();
  const engine::RenderStats& stats = renderer().lastFrameStats();
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_GT(stats.triangles, strip->triangleCount() / 3);
  EXPECT_LE(stats.triangles, strip->triangleCount() / 2 + 2 * 10);  // the parts ahead and the one below
  for (float z : {2.0f, 10.0f, 19.0f, 21.0f, 40.0f, 59.5f, 60.5f, 120.0f}) {
    glm::vec3 c = MeanColour(frame, PixelOf(*camera, {0, 0, z}, frame), 1);
    EXPECT_GT(c.x, 0.8f) << "the strip at z = " << z;
    EXPECT_LT(c.z, 0.2f) << "the strip at z = " << z;
  }
}

// Draws of several batches share one buffer of instance matrices, each batch from its own
// place in it: every box and every ball shows where its object is, also once the balls'
// mesh has changed (its vertex array is set up again).
TEST_F(SurfacesTest, EachInstanceOfEachBatchIsDrawnWhereItsObjectIs) {
  engine::MeshPtr box = engine::MeshShapes::Box(glm::vec3(0.8f));
  engine::MeshPtr ball = engine::MeshShapes::Sphere(0.45f, 12, 8);
  auto red = Flat({0.9f, 0.1f, 0.1f, 1.0f});
  auto blue = Flat({0.1f, 0.1f, 0.9f, 1.0f});
  std::vector<glm::vec3> boxes, balls;
  for (int i = 0; i < 3; ++i) {
    boxes.push_back({-3.0f + 1.5f * i, 1.0f, 12.0f + i});
    balls.push_back({-3.0f + 1.5f * i, -1.0f, 12.0f + 2 * i});
  }
  auto place = [](const glm::vec3& at, const engine::MeshPtr& mesh, const engine::MaterialPtr& material) {
    auto* object = engine::CreateObject("Thing");
    object->node().SetPosition(at);
    object->AddComponent<engine::MeshSource>()->SetMesh(mesh);
    object->AddComponent<engine::MeshRenderer>()->SetMaterial(material);
  };
  for (const glm::vec3& at : boxes) place(at, box, red);
  for (const glm::vec3& at : balls) place(at, ball, blue);
  auto expectEverythingInPlace = [&](const char* when) {
    SCOPED_TRACE(when);
    Image frame = Grab();
    for (const glm::vec3& at : boxes) {
      glm::vec3 c = MeanColour(frame, PixelOf(*camera, at, frame), 1);
      EXPECT_GT(c.x, 0.8f) << "a box at x = " << at.x;
      EXPECT_LT(c.z, 0.2f) << "a box at x = " << at.x;
    }
    for (const glm::vec3& at : balls) {
      glm::vec3 c = MeanColour(frame, PixelOf(*camera, at, frame), 1);
      EXPECT_GT(c.z, 0.8f) << "a ball at x = " << at.x;
      EXPECT_LT(c.x, 0.2f) << "a ball at x = " << at.x;
    }
    // Between the rows nothing is drawn.
    glm::vec3 gap = MeanColour(frame, PixelOf(*camera, {0.0f, 0.0f, 12.0f}, frame), 1);
    EXPECT_LT(gap.x + gap.y + gap.z, 0.1f);
  };
  Tick(2);
  expectEverythingInPlace("first frames");
  for (glm::vec3& vertex : ball->vertices) vertex *= 0.9f;
  ball->Changed();
  Tick(2);
  expectEverythingInPlace("the balls' mesh changed");
}

// A round shape far away is drawn in its coarser version, farther still in the coarsest,
// and still shows where it is.
TEST_F(SurfacesTest, AFarRoundShapeIsDrawnCoarserAndStillShows) {
  std::string error;
  engine::MeshPtr ball =
      engine::Mesh::FromJson(engine::Json::parse(R"({"shape": "Sphere", "radius": 0.5, "segments": 16})"), error);
  ASSERT_TRUE(ball && ball->coarser && ball->coarser->coarser) << error;
  auto* object = engine::CreateObject("Ball");
  object->AddComponent<engine::MeshSource>()->SetMesh(ball);
  object->AddComponent<engine::MeshRenderer>()->SetMaterial(Flat({0.9f, 0.2f, 0.2f, 1.0f}));
  struct Case {
    float distance;
    int triangles;
  };
  // At 80 m the ball is about two pixels across.
  for (Case c : {Case{3.0f, ball->triangleCount()}, Case{40.0f, ball->coarser->triangleCount()},
                 Case{80.0f, ball->coarser->coarser->triangleCount()}}) {
    SCOPED_TRACE(::testing::Message() << c.distance << " m away");
    object->node().SetPosition({0, 0, c.distance});
    Tick();
    EXPECT_EQ(renderer().lastFrameStats().triangles, c.triangles);
    Image frame = Grab();
    glm::vec3 centre = MeanColour(frame, PixelOf(*camera, {0, 0, c.distance}, frame), c.distance < 50.0f ? 1 : 0);
    EXPECT_GT(centre.x, 0.8f);
    EXPECT_LT(centre.y, 0.3f);
  }
}

}  // namespace
}  // namespace moltarra::testing
