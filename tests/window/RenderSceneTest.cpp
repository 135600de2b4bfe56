// The test scene: a lit, textured cube on a plane, casting a shadow, seen by one camera.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "WindowFixture.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshGroupRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "platform/render/Texture.h"

namespace moltarra::testing {
namespace {

using engine::Image;

constexpr glm::vec3 kSunDirection{0.8f, -1.0f, 0.5f};  // shines down towards +x and +z
const glm::vec4 kSky{0.2f, 0.3f, 0.8f, 1.0f};

// Eight upright stripes across u: red, yellow, red, ...
std::shared_ptr<engine::Texture> StripeTexture() {
  Image image(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      bool red = (x / 8) % 2 == 0;
      image.Set(x, y, red ? glm::u8vec4(230, 25, 25, 255) : glm::u8vec4(230, 205, 25, 255));
    }
  }
  return engine::Texture::FromImage("Stripes", std::move(image));
}

engine::SceneObject* MakeShape(const char* name, engine::MeshPtr mesh, engine::MaterialPtr material,
                               const glm::vec3& position) {
  auto* object = engine::CreateObject(name);
  object->node().SetPosition(position);
  object->AddComponent<engine::MeshSource>()->SetMesh(std::move(mesh));
  object->AddComponent<engine::MeshRenderer>()->SetMaterial(std::move(material));
  return object;
}

class RenderSceneTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    auto ground = std::make_shared<engine::Material>();
    ground->color = {0.55f, 0.70f, 0.45f, 1.0f};
    ground->specular = 0.0f;
    MakeShape("Ground", engine::MeshShapes::Plane({20, 20}), ground, {0, 0, 0});

    auto crate = std::make_shared<engine::Material>();
    crate->texture = StripeTexture();
    crate->specular = 0.0f;
    cube = MakeShape("Cube", engine::MeshShapes::Box({2, 2, 2}), crate, {0, 1, 0});

    auto* sun = engine::CreateObject("Sun");
    sun->node().SetRotation(engine::math::LookRotation(kSunDirection));
    light = sun->AddComponent<engine::Light>();
    light->shadowStrength = 0.8f;

    camera = MakeCamera({6, 7, -8}, {0.5f, 0.5f, 0.5f});
    camera->backgroundColor = kSky;
  }

  engine::SceneObject* cube = nullptr;
  engine::Light* light = nullptr;
  engine::Camera* camera = nullptr;
};

TEST_F(RenderSceneTest, CubePlaneShadowAndSkyAreWhereTheyBelong) {
  Tick(2);
  Image frame = Grab();
  ASSERT_EQ(frame.width, kWidth);
  ASSERT_EQ(frame.height, kHeight);
  frame.SavePng(::testing::TempDir() + "render_scene.png");

  // The cube's front face (-z) shows the texture's red and yellow stripes (stripe k
  // spans x from -1 + 0.25 k).
  glm::vec3 red = MeanColour(frame, PixelOf(*camera, {-0.375f, 1.0f, -1.0f}, frame), 1);
  glm::vec3 yellow = MeanColour(frame, PixelOf(*camera, {-0.125f, 1.0f, -1.0f}, frame), 1);
  EXPECT_GT(red.x, 0.35f);
  EXPECT_GT(red.x, 2.5f * red.y) << "red stripe";
  EXPECT_GT(yellow.y, 0.3f);
  EXPECT_GT(yellow.y, 2.5f * yellow.z) << "yellow stripe";

  // The sun lights the face turned to it more than the face turned away.
  glm::vec3 front = MeanColour(frame, PixelOf(*camera, {-0.375f, 1.0f, -1.0f}, frame), 1);
  glm::vec3 side = MeanColour(frame, PixelOf(*camera, {1.0f, 1.0f, -0.375f}, frame), 1);
  EXPECT_GT(Brightness(front), Brightness(side) * 1.3f);

  // The ground: greenish where lit, clearly darker in the cube's shadow.
  glm::vec3 lit = MeanColour(frame, PixelOf(*camera, {-3.0f, 0.0f, -3.0f}, frame));
  glm::vec3 shadow = MeanColour(frame, PixelOf(*camera, {1.9f, 0.0f, 0.6f}, frame));
  EXPECT_GT(lit.y, lit.x);
  EXPECT_GT(lit.y, lit.z);
  EXPECT_LT(Brightness(shadow), Brightness(lit) * 0.7f);

  // Above the horizon: the camera's background colour.
  glm::vec3 sky = MeanColour(frame, {kWidth / 2, 4});
  EXPECT_NEAR(sky.x, kSky.x, 0.02f);
  EXPECT_NEAR(sky.y, kSky.y, 0.02f);
  EXPECT_NEAR(sky.z, kSky.z, 0.02f);
}

TEST_F(RenderSceneTest, TheDarkPatchIsTheShadowOfTheCube) {
  glm::vec3 inShadow{1.9f, 0.0f, 0.6f};
  Tick();
  float withShadows = Brightness(MeanColour(Grab(), PixelOf(*camera, inShadow, Grab())));

  light->shadows = false;
  Tick();
  float withoutShadows = Brightness(MeanColour(Grab(), PixelOf(*camera, inShadow, Grab())));

  light->shadows = true;
  cube->SetActive(false);
  Tick();
  float withoutCube = Brightness(MeanColour(Grab(), PixelOf(*camera, inShadow, Grab())));

  EXPECT_LT(withShadows, withoutShadows * 0.7f);
  EXPECT_NEAR(withoutCube, withoutShadows, 0.02f);
}

TEST_F(RenderSceneTest, ShadowsEndAtTheShadowDistanceAndLowQualityHasNone) {
  glm::vec3 inShadow{1.9f, 0.0f, 0.6f};  // about 11.8 m from the camera
  light->shadowDistance = 30.0f;
  Tick();
  float near = Brightness(MeanColour(Grab(), PixelOf(*camera, inShadow, Grab())));
  light->shadowDistance = 9.0f;
  Tick();
  float beyond = Brightness(MeanColour(Grab(), PixelOf(*camera, inShadow, Grab())));
  light->shadowDistance = 30.0f;
  renderer().SetQuality(engine::RenderQuality::Low);
  Tick();
  float low = Brightness(MeanColour(Grab(), PixelOf(*camera, inShadow, Grab())));
  light->shadows = false;
  Tick();
  float none = Brightness(MeanColour(Grab(), PixelOf(*camera, inShadow, Grab())));

  EXPECT_LT(near, none * 0.7f);
  EXPECT_NEAR(beyond, none, 0.02f);
  EXPECT_NEAR(low, none, 0.02f);
}

// A round caster takes a coarser version in the shadow map once its outline lies within a
// texel there (a long shadow distance spreads the map's texels wide), and still casts.
TEST_F(RenderSceneTest, ARoundCasterIsDrawnCoarserInTheShadowMapOnceItsTexelsAreWide) {
  std::string error;
  engine::MeshPtr ball =
      engine::Mesh::FromJson(engine::Json::parse(R"({"shape": "Sphere", "radius": 1, "segments": 24})"), error);
  ASSERT_TRUE(ball && ball->coarser && ball->coarser->coarser) << error;
  cube->GetComponent<engine::MeshSource>()->SetMesh(ball);
  cube->node().SetPosition({0, 3, 0});  // well above the ground: a texel's bias keeps the shadow
  const glm::vec3 inShadow = glm::vec3(0, 3, 0) + 3.0f * kSunDirection;
  light->shadows = false;
  Tick();
  const float none = Brightness(MeanColour(Grab(), PixelOf(*camera, inShadow, Grab())));
  light->shadows = true;
  struct Case {
    float shadowDistance;
    int triangles;
  };
  for (Case c : {Case{20.0f, ball->triangleCount()}, Case{300.0f, ball->coarser->coarser->triangleCount()}}) {
    SCOPED_TRACE(::testing::Message() << "shadows to " << c.shadowDistance << " m");
    light->shadowDistance = c.shadowDistance;
    Tick();
    EXPECT_EQ(renderer().lastFrameStats().shadowTriangles,
              c.triangles + engine::MeshShapes::Plane({20, 20})->triangleCount());
    EXPECT_LT(Brightness(MeanColour(Grab(), PixelOf(*camera, inShadow, Grab()))), none * 0.8f);
  }
}

// A mesh packed from parts casts in one draw, the sub-meshes of its hidden parts included:
// those cast nothing, the others their own shadows.
TEST_F(RenderSceneTest, APackedGroupCastsInOneDrawAndItsHiddenPartCastsNothing) {
  cube->SetActive(false);
  auto* group = engine::CreateObject("Group");
  group->AddComponent<engine::MeshGroupRenderer>();
  std::vector<engine::SceneObject*> parts;
  std::vector<glm::vec3> shadows;
  const glm::vec4 paints[] = {{0.8f, 0.1f, 0.1f, 1}, {0.1f, 0.8f, 0.1f, 1}, {0.1f, 0.1f, 0.8f, 1}};
  for (int i = 0; i < 3; ++i) {
    auto paint = std::make_shared<engine::Material>();
    paint->color = paints[i];
    const glm::vec3 at(-3.0f + 3.0f * i, 3.0f, -1.0f);
    auto* part = engine::CreateObject("Part", &group->node());
    part->node().SetLocalPosition(at);
    part->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Box({1.2f, 1.2f, 1.2f}));
    part->AddComponent<engine::MeshRenderer>()->SetMaterial(paint);
    parts.push_back(part);
    shadows.push_back(at + 3.0f * kSunDirection);  // where the sun's ray through its centre meets the ground
  }
  camera->node().LookAt({0, 0, 0.5f});
  Tick(2);  // packed with all three parts
  parts[1]->SetActive(false);
  light->shadows = false;
  Tick();
  Image unshadowed = Grab();
  light->shadows = true;
  Tick();
  Image frame = Grab();
  EXPECT_EQ(renderer().lastFrameStats().shadowDrawCalls, 2);  // the group and the ground
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(::testing::Message() << "part " << i);
    const float lit = Brightness(MeanColour(unshadowed, PixelOf(*camera, shadows[i], unshadowed)));
    const float now = Brightness(MeanColour(frame, PixelOf(*camera, shadows[i], frame)));
    if (i == 1) {
      EXPECT_NEAR(now, lit, 0.02f) << "a hidden part casts no shadow";
    } else {
      EXPECT_LT(now, lit * 0.7f);
    }
  }
}

// Below a render scale of 1 the cameras shade that share of the pixels (squared), and
// their picture, scaled up, still fills the window with the same scene in the same places.
TEST_F(RenderSceneTest, ARenderScaleShadesFewerPixelsAndTheSceneStillFillsTheWindow) {
  light->shadows = false;  // low quality has none: compare like with like
  renderer().CountPixels(true);
  Tick(3);
  const long long fullPixels = renderer().lastFrameStats().pixelsShaded;
  Image full = Grab();
  renderer().SetQuality(engine::RenderQuality::Low);
  Tick(3);
  const long long scaledPixels = renderer().lastFrameStats().pixelsShaded;
  Image scaled = Grab();

  ASSERT_GT(fullPixels, 0);
  const float scale = engine::QualitySettings::For(engine::RenderQuality::Low).renderScale;
  ASSERT_LT(scale, 1.0f);
  EXPECT_NEAR(static_cast<double>(scaledPixels) / static_cast<double>(fullPixels), scale * scale, 0.05);
  ASSERT_EQ(scaled.width, full.width);
  ASSERT_EQ(scaled.height, full.height);
  const std::pair<const char*, glm::ivec2> places[] = {
      {"sky", {kWidth / 2, 6}},
      {"ground", PixelOf(*camera, {-3.0f, 0.0f, -3.0f}, full)},
      {"cube's front", PixelOf(*camera, {0.0f, 1.0f, -1.0f}, full)},
      {"cube's side", PixelOf(*camera, {1.0f, 1.0f, 0.0f}, full)},
      {"cube's top", PixelOf(*camera, {0.0f, 2.0f, 0.0f}, full)},
  };
  for (const auto& [name, pixel] : places) {
    glm::vec3 a = MeanColour(full, pixel, 4), b = MeanColour(scaled, pixel, 4);
    EXPECT_LT(glm::distance(a, b), 0.08f) << name;
  }
}

// An inset (a simple view with a picture of its own, the minimap) is drawn ahead of the shadow
// map and the main view: the main view, its shadow included, stays as it was pixel for pixel
// outside the inset's rectangle, and the inset shows its own view.
TEST_F(RenderSceneTest, AnInsetDrawnAheadOfTheMainViewLeavesItAsItWas) {
  Tick(3);
  const Image alone = Grab();
  auto* inset = MakeCamera({0, 30, 0}, {0, 0, 0.01f}, "Inset");
  inset->rect = {0.7f, 0.7f, 0.3f, 0.3f};
  inset->backgroundColor = {1, 0, 1, 1};
  inset->depth = 1.0f;
  inset->simpleView = true;
  Tick(3);
  const Image withInset = Grab();
  ASSERT_EQ(withInset.rgba.size(), alone.rgba.size());

  const glm::ivec4 rect = inset->PixelRect({alone.width, alone.height});
  int differing = 0;
  for (int y = 0; y < alone.height; ++y) {
    for (int x = 0; x < alone.width; ++x) {
      const int bottomUpY = alone.height - 1 - y;
      const bool inside = x >= rect.x && x < rect.x + rect.z && bottomUpY >= rect.y && bottomUpY < rect.y + rect.w;
      if (inside) continue;
      const size_t at = (static_cast<size_t>(y) * alone.width + x) * 4;
      for (int c = 0; c < 3; ++c) differing += alone.rgba[at + c] != withInset.rgba[at + c];
    }
  }
  EXPECT_EQ(differing, 0) << "colour values of the main view changed by the inset";
  const glm::vec3 inShadow = MeanColour(withInset, PixelOf(*camera, {1.9f, 0.0f, 0.6f}, withInset));
  const glm::vec3 lit = MeanColour(withInset, PixelOf(*camera, {-3.0f, 0.0f, -3.0f}, withInset));
  EXPECT_LT(Brightness(inShadow), Brightness(lit) * 0.7f) << "the cube's shadow in the main view";
  const glm::vec3 insetGround = MeanColour(withInset, PixelOf(*inset, {-5.0f, 0.0f, -5.0f}, withInset), 2);
  EXPECT_GT(insetGround.y, insetGround.x) << "the inset shows the green ground from above, not its background";
}

// An inset's picture is drawn anew every second frame, but no more than about 30 times a
// second however fast the frames come; when the picture stops changing it catches up before
// frames are left out, so the last frame on screen shows where things came to rest.
TEST_F(RenderSceneTest, AnInsetIsDrawnAboutThirtyTimesASecondAndCatchesUpBeforeFramesAreLeftOut) {
  auto* inset = MakeCamera({0, 30, 0}, {0, 0, 0.01f}, "Inset");
  inset->rect = {0.6f, 0.4f, 0.4f, 0.6f};
  inset->depth = 1.0f;
  inset->simpleView = true;
  struct Case {
    float frameSeconds;
    int insetsDrawn;  // in 12 frames
  };
  for (Case c : {Case{1.0f / 60.0f, 6}, Case{0.008f, 3}, Case{0.1f, 6}}) {
    SCOPED_TRACE(::testing::Message() << "frames " << c.frameSeconds << " s apart");
    int drawn = 0;
    for (int frame = 0; frame < 12; ++frame) {
      Tick(1, c.frameSeconds);
      if (renderer().lastFrameStats().cameras == 2) ++drawn;
    }
    EXPECT_EQ(drawn, c.insetsDrawn);
  }

  cube->GetComponent<engine::MeshRenderer>()->SetMaterial(Flat({0.9f, 0.1f, 0.1f, 1.0f}));
  renderer().SkipUnchangedFrames(true);
  const glm::vec3 start{-6, 1, 0}, end{6, 1, 0};
  cube->node().SetPosition(start);
  Tick(4, 0.008f);  // the inset shows the cube at the start
  cube->node().SetPosition({0, 1, 0});
  Tick(1, 0.008f);
  cube->node().SetPosition(end);
  Tick(6, 0.008f);
  EXPECT_FALSE(renderer().lastFrameDrawn()) << "the picture stands still: frames are left out";
  const Image frame = Grab();
  const glm::vec3 atEnd = MeanColour(frame, PixelOf(*inset, end + glm::vec3(0, 1, 0), frame), 1);
  const glm::vec3 atStart = MeanColour(frame, PixelOf(*inset, start + glm::vec3(0, 1, 0), frame), 1);
  EXPECT_GT(atEnd.x, 0.8f) << "the inset shows the cube where it stopped";
  EXPECT_GT(atStart.y, atStart.x) << "and the ground where it was";
}

// The main view leaves the pixels under an inset's picture unshaded (the opaque picture covers
// them), and the picture still shows whole over everything the main view draws there, a
// see-through pane drawn without depth writes included.
TEST_F(RenderSceneTest, TheMainViewShadesNothingUnderAnInsetsPicture) {
  auto pane = Flat({1, 1, 1, 0.5f});
  pane->renderMode = engine::RenderMode::Transparent;
  MakeShape("Pane", engine::MeshShapes::Box({3, 3, 0.1f}), pane, {0, 1, -2.5f});
  renderer().CountPixels(true);
  auto fewestShaded = [&] {
    long long fewest = -1;
    for (int i = 0; i < 4; ++i) {  // an inset's own view is drawn every second frame only
      Tick();
      const long long shaded = renderer().lastFrameStats().pixelsShaded;
      if (fewest < 0 || shaded < fewest) fewest = shaded;
    }
    return fewest;
  };
  Tick(2);
  const long long alone = fewestShaded();
  const Image before = Grab();

  auto* inset = MakeCamera({0, 30, 0}, {0, 0, 0.01f}, "Inset");
  inset->rect = {0.3f, 0.15f, 0.4f, 0.4f};
  inset->backgroundColor = {1, 0, 1, 1};
  inset->depth = 1.0f;
  inset->simpleView = true;
  Tick(2);
  const long long withInset = fewestShaded();
  const Image after = Grab();
  camera->SetEnabled(false);
  Tick(3);
  const Image insetAlone = Grab();

  const glm::ivec4 rect = inset->PixelRect({kWidth, kHeight});
  const long long insetArea = static_cast<long long>(rect.z) * rect.w;
  int skyInRect = 0, differing = 0;
  for (int y = kHeight - rect.y - rect.w; y < kHeight - rect.y; ++y) {
    for (int x = rect.x; x < rect.x + rect.z; ++x) {
      skyInRect += glm::distance(glm::vec3(glm::vec4(before.At(x, y))) / 255.0f, glm::vec3(kSky)) < 0.05f;
      differing += after.At(x, y) != insetAlone.At(x, y);
    }
  }
  ASSERT_EQ(skyInRect, 0) << "the main view must draw all over the inset's rectangle for this test";
  ASSERT_GT(alone, insetArea);
  // Shown over the main view, the picture adds its own pixels; the main view's under it are gone.
  EXPECT_LT(withInset, alone + insetArea / 2) << "the main view still shades the pixels under the picture";
  EXPECT_GT(withInset, alone - insetArea / 2);
  EXPECT_EQ(differing, 0) << "the picture over the main view differs from the picture alone";
}

}  // namespace
}  // namespace moltarra::testing
