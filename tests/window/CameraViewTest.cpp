// Cameras: which way is which on screen, viewport rectangles, render order, clear modes.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/core/Node.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"

namespace moltarra::testing {
namespace {

using engine::Image;

engine::SceneObject* FlatQuad(const glm::vec3& position, const glm::vec4& colour, float size = 1.0f) {
  auto* object = engine::CreateObject("Quad");
  object->node().SetPosition(position);
  object->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Quad({size, size}));
  object->AddComponent<engine::MeshRenderer>()->SetMaterial(Flat(colour));
  return object;
}

void ExpectColour(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 0.02f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.02f) << what;
  EXPECT_NEAR(actual.z, expected.z, 0.02f) << what;
}

class CameraViewTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    main = MakeCamera({0, 0, 0}, {0, 0, 1}, "Main");
    main->backgroundColor = {0.1f, 0.1f, 0.1f, 1.0f};
  }
  engine::Camera* main = nullptr;
};

TEST_F(CameraViewTest, RightIsRightAndUpIsUp) {
  FlatQuad({2, 0, 10}, {1, 0, 0, 1});
  FlatQuad({-2, 0, 10}, {0, 1, 0, 1});
  FlatQuad({0, 2, 10}, {0, 0, 1, 1});
  Tick();
  Image frame = Grab();
  // A camera looking along +z has +x on its right and +y above.
  auto at = [&](glm::vec3 p) { return MeanColour(frame, PixelOf(*main, p, frame), 2); };
  ExpectColour(at({2, 0, 10}), {1, 0, 0}, "+x quad");
  ExpectColour(at({-2, 0, 10}), {0, 1, 0}, "-x quad");
  ExpectColour(at({0, 2, 10}), {0, 0, 1}, "+y quad");
  EXPECT_GT(PixelOf(*main, {2, 0, 10}, frame).x, kWidth / 2);
  EXPECT_LT(PixelOf(*main, {0, 2, 10}, frame).y, kHeight / 2);
  // Worked out by hand: 60 degrees of view up and down, so at 10 m the half-width is
  // 10 tan 30 x 16/9 = 10.26 m and x = 2 m lies 2 / 10.26 x 320 = 62 pixels right of centre.
  EXPECT_GT(MeanColour(frame, {kWidth / 2 + 62, kHeight / 2}, 1).x, 0.9f) << "red seen right of centre";
}

TEST_F(CameraViewTest, MinimapRectangleDrawsOverTheMainViewInRenderOrder) {
  auto* minimap = MakeCamera({0, 50, 0}, {0, 0, 0}, "Minimap_Camera");
  minimap->rect = {0.75f, 0.75f, 0.25f, 0.25f};
  minimap->backgroundColor = {0.9f, 0.5f, 0.1f, 1.0f};
  minimap->depth = 1.0f;
  main->depth = -1.0f;
  glm::ivec2 topRight{kWidth - 10, 10}, bottomLeft{10, kHeight - 10}, justOutside{kWidth * 3 / 4 - 6, kHeight / 4 + 6};

  Tick();
  Image frame = Grab();
  ExpectColour(MeanColour(frame, topRight), {0.9f, 0.5f, 0.1f}, "minimap corner");
  ExpectColour(MeanColour(frame, justOutside, 2), {0.1f, 0.1f, 0.1f}, "beside the minimap");
  ExpectColour(MeanColour(frame, bottomLeft), {0.1f, 0.1f, 0.1f}, "main view");

  // Drawn first, the main camera's full-screen clear covers it.
  minimap->depth = -2.0f;
  Tick();
  ExpectColour(MeanColour(Grab(), topRight), {0.1f, 0.1f, 0.1f}, "minimap below the main camera");

  minimap->depth = 1.0f;
  minimap->object().SetActive(false);
  Tick();
  ExpectColour(MeanColour(Grab(), topRight), {0.1f, 0.1f, 0.1f}, "minimap switched off");
}

// A simple view that clears its own rectangle (the minimap) is drawn anew every second
// frame and shown from the frame after, its last picture in between; a new size is drawn
// and shown at once.
TEST_F(CameraViewTest, ASimpleInsetIsDrawnEverySecondFrameAndShownFromTheNext) {
  engine::SceneObject* quad = FlatQuad({100, 0, 10}, {1, 0, 0, 1}, 30.0f);  // fills the inset's view
  auto* inset = MakeCamera({100, 0, 0}, {100, 0, 1}, "Inset");
  inset->rect = {0.75f, 0.75f, 0.25f, 0.25f};
  inset->backgroundColor = {0, 0, 1, 1};
  inset->depth = 1.0f;
  inset->simpleView = true;
  auto corner = [&] { return MeanColour(Grab(), {kWidth - 10, 10}); };

  Tick();
  ExpectColour(corner(), {1, 0, 0}, "drawn and shown when first seen");
  quad->SetActive(false);
  Tick();
  ExpectColour(corner(), {1, 0, 0}, "the next frame shows the same picture");
  Tick();
  ExpectColour(corner(), {1, 0, 0}, "the one after draws it anew, still showing the last");
  Tick();
  ExpectColour(corner(), {0, 0, 1}, "and then shows the new picture");
  ExpectColour(MeanColour(Grab(), {10, kHeight - 10}), {0.1f, 0.1f, 0.1f}, "the main view around it");

  quad->SetActive(true);
  inset->rect = {0.5f, 0.75f, 0.5f, 0.25f};
  Tick();
  ExpectColour(MeanColour(Grab(), {kWidth * 3 / 5, 10}), {1, 0, 0}, "a new size is drawn at once");
}

// The inset's picture lands in its rectangle pixel for pixel as the same view drawn straight
// into the frame: not turned, mirrored, shifted or blurred on its way in.
TEST_F(CameraViewTest, ASimpleInsetShowsWhatTheSameViewDrawnStraightInShows) {
  FlatQuad({98.5f, 1.5f, 10}, {1, 0, 0, 1}, 2.0f);    // upper left
  FlatQuad({101.5f, -1.0f, 10}, {0, 1, 0, 1}, 3.0f);  // lower right
  FlatQuad({100.8f, 0.3f, 9}, {1, 1, 1, 1}, 0.5f);    // a small spot right of centre
  auto* inset = MakeCamera({100, 0, 0}, {100, 0, 1}, "Inset");
  inset->rect = {0.61f, 0.53f, 0.29f, 0.37f};  // an odd place and size
  inset->backgroundColor = {0, 0, 1, 1};
  inset->depth = 1.0f;

  Tick();
  const Image straight = Grab();
  inset->simpleView = true;
  Tick();
  const Image picture = Grab();
  ASSERT_EQ(picture.width, straight.width);
  ASSERT_EQ(picture.height, straight.height);
  int differing = 0;
  for (size_t i = 0; i < picture.rgba.size(); ++i) differing += picture.rgba[i] != straight.rgba[i];
  EXPECT_EQ(differing, 0) << "colour values that differ from the view drawn straight in";
  ExpectColour(MeanColour(picture, PixelOf(*inset, {98.5f, 1.5f, 10}, picture), 1), {1, 0, 0}, "the red quad");
}

TEST_F(CameraViewTest, DepthOnlyCameraKeepsWhatWasDrawnBeforeIt) {
  FlatQuad({0, 0, 10}, {0, 1, 0, 1}, 30.0f);  // fills the main view
  auto* overlay = MakeCamera({100, 0, 0}, {100, 0, 1}, "Overlay");
  overlay->clear = engine::CameraClear::DepthOnly;
  overlay->depth = 1.0f;
  FlatQuad({100, 0, 5}, {1, 1, 0, 1});  // in front of the overlay camera only

  Tick();
  Image frame = Grab();
  ExpectColour(MeanColour(frame, {kWidth / 2, kHeight / 2}), {1, 1, 0}, "overlay camera's quad");
  ExpectColour(MeanColour(frame, {20, 20}), {0, 1, 0}, "main camera's view kept");

  overlay->clear = engine::CameraClear::Color;
  Tick();
  ExpectColour(MeanColour(Grab(), {20, 20}), glm::vec3(overlay->backgroundColor), "colour clear wipes it");
}

TEST_F(CameraViewTest, NoCameraGivesABlackFrame) {
  main->SetEnabled(false);
  FlatQuad({0, 0, 10}, {1, 0, 0, 1}, 30.0f);
  Tick();
  ExpectColour(MeanColour(Grab(), {kWidth / 2, kHeight / 2}), {0, 0, 0}, "no camera");
}

}  // namespace
}  // namespace moltarra::testing
