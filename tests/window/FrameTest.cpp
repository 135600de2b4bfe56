// The frame as a whole: screenshots, drawing hooks, window size changes.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <filesystem>

#include "WindowFixture.h"
#include "platform/core/Node.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"

namespace moltarra::testing {
namespace {

using engine::Image;

class FrameTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    camera = MakeCamera({0, 0, 0}, {0, 0, 1});
    camera->backgroundColor = {0.2f, 0.2f, 0.2f, 1.0f};
  }

  // Fills a rectangle with a colour straight through GL, as a hook might.
  static void Paint(glm::ivec4 rect, glm::vec3 colour) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.z, rect.w);
    glClearColor(colour.x, colour.y, colour.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  engine::Camera* camera = nullptr;
};

TEST_F(FrameTest, ScreenshotHoldsTheFrameJustDrawn) {
  auto* object = engine::CreateObject("Panel");
  object->node().SetPosition({0, 0, 5});
  object->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Quad({2, 2}));
  auto material = std::make_shared<engine::Material>();
  material->lit = false;
  material->color = {1, 0, 0, 1};
  object->AddComponent<engine::MeshRenderer>()->SetMaterial(material);
  Tick();
  material->color = {0, 1, 0, 1};  // the next frame is green
  Tick();

  auto file = std::filesystem::path(::testing::TempDir()) / "moltarra-shot" / "frame.png";
  std::filesystem::remove(file);
  ASSERT_TRUE(renderer().SaveScreenshot(file));
  Image saved;
  std::string error;
  ASSERT_TRUE(Image::Load(file, saved, error)) << error;
  Image drawn = Grab();
  ASSERT_EQ(saved.width, drawn.width);
  ASSERT_EQ(saved.height, drawn.height);
  EXPECT_TRUE(saved.rgba == drawn.rgba);
  glm::u8vec4 centre = saved.At(kWidth / 2, kHeight / 2);
  EXPECT_EQ(centre, glm::u8vec4(0, 255, 0, 255));
  EXPECT_EQ(saved.At(5, 5), glm::u8vec4(51, 51, 51, 255));
}

TEST_F(FrameTest, FramesStraightToTheWindowAreReadOnlyWhenKept) {
  auto* object = engine::CreateObject("Panel");
  object->node().SetPosition({0, 0, 5});
  object->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Quad({2, 2}));
  auto material = std::make_shared<engine::Material>();
  material->lit = false;
  material->color = {0, 0, 1, 1};
  object->AddComponent<engine::MeshRenderer>()->SetMaterial(material);
  renderer().DrawStraightToWindow(true);
  Tick();
  Image image;
  EXPECT_FALSE(renderer().ReadPixels(image));
  renderer().KeepNextFrame();
  Tick();
  Image kept = Grab();
  EXPECT_EQ(kept.At(kWidth / 2, kHeight / 2), glm::u8vec4(0, 0, 255, 255));
  Tick();
  EXPECT_FALSE(renderer().ReadPixels(image));  // one frame only
}

// Held back, a drawn frame reaches the screen with the next Render (drawn or left out as
// unchanged) or when asked, once, and its picture can still be read back as drawn.
TEST_F(FrameTest, AHeldFrameIsSwappedByTheNextRenderOrWhenAskedAndOnlyOnce) {
  auto* object = engine::CreateObject("Panel");
  object->node().SetPosition({0, 0, 5});
  object->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Quad({2, 2}));
  object->AddComponent<engine::MeshRenderer>()->SetMaterial(Flat({0, 0, 1, 1}));
  renderer().HoldPresentUntilNextFrame(true);
  renderer().SkipUnchangedFrames(true);
  const long long before = window().presentedFrames();

  Tick();
  EXPECT_EQ(window().presentedFrames(), before) << "the frame just drawn is held";
  EXPECT_EQ(Grab().At(kWidth / 2, kHeight / 2), glm::u8vec4(0, 0, 255, 255)) << "and reads back as drawn";
  object->node().SetPosition({0.5f, 0, 5});
  Tick();
  EXPECT_TRUE(renderer().lastFrameDrawn());
  EXPECT_EQ(window().presentedFrames(), before + 1) << "the next frame swaps the held one first";
  Tick(4);  // the picture stands still: frames are left out
  EXPECT_FALSE(renderer().lastFrameDrawn());
  EXPECT_EQ(window().presentedFrames(), before + 4) << "each frame drawn, and only those, reaches the screen";
  EXPECT_EQ(renderer().PresentHeldFrame(), 0.0) << "nothing is left to swap";

  object->node().SetPosition({0, 0, 5});
  Tick();
  EXPECT_GT(renderer().PresentHeldFrame(), 0.0);
  EXPECT_EQ(renderer().PresentHeldFrame(), 0.0) << "a held frame is swapped once";
  EXPECT_EQ(window().presentedFrames(), before + 5);

  renderer().HoldPresentUntilNextFrame(false);
  Tick();
  EXPECT_EQ(window().presentedFrames(), before + 6) << "not held: swapped at once";
}

TEST_F(FrameTest, OverlaysDrawAfterEveryCameraOverTheWholeFrame) {
  auto* minimap = MakeCamera({0, 10, 0}, {0, 0, 0}, "Minimap");
  minimap->depth = 5.0f;
  minimap->rect = {0.5f, 0.5f, 0.5f, 0.5f};
  minimap->backgroundColor = {0, 0, 1, 1};
  glm::ivec2 seen{0, 0};
  int late = renderer().AddOverlay([&](glm::ivec2 size) { Paint({size.x - 40, size.y - 40, 40, 40}, {1, 1, 1}); }, 10);
  int early = renderer().AddOverlay([&](glm::ivec2 size) {
    seen = size;
    Paint({size.x - 40, size.y - 40, 20, 20}, {1, 0, 0});  // the later overlay paints over this
  });
  Tick();
  Image frame = Grab();
  EXPECT_EQ(seen, glm::ivec2(kWidth, kHeight));
  EXPECT_EQ(frame.At(kWidth - 10, 10), glm::u8vec4(255, 255, 255, 255)) << "over the minimap";
  EXPECT_EQ(frame.At(kWidth - 30, 30), glm::u8vec4(255, 255, 255, 255)) << "in overlay order";
  EXPECT_EQ(frame.At(kWidth - 60, 60), glm::u8vec4(0, 0, 255, 255));

  renderer().RemoveOverlay(late);
  renderer().RemoveOverlay(early);
  Tick();
  EXPECT_EQ(Grab().At(kWidth - 10, 10), glm::u8vec4(0, 0, 255, 255));
}

TEST_F(FrameTest, WorldDrawersRunInsideEachCameraView) {
  auto* second = MakeCamera({0, 10, 0}, {0, 0, 0}, "Second");
  second->depth = 1.0f;
  second->rect = {0.0f, 0.0f, 0.5f, 0.5f};
  std::vector<std::pair<const engine::Camera*, glm::ivec4>> calls;
  renderer().AddWorldDrawer([&](const engine::WorldDrawContext& view) {
    calls.emplace_back(&view.camera, view.viewport);
    Paint({view.viewport.x, view.viewport.y, 10, 10}, {1, 1, 0});
  });
  Tick();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, camera);
  EXPECT_EQ(calls[0].second, glm::ivec4(0, 0, kWidth, kHeight));
  EXPECT_EQ(calls[1].first, second);
  EXPECT_EQ(calls[1].second, glm::ivec4(0, 0, kWidth / 2, kHeight / 2));
  EXPECT_EQ(Grab().At(3, kHeight - 3), glm::u8vec4(255, 255, 0, 255));
}

TEST_F(FrameTest, FrameFollowsTheWindowSize) {
  SDL_SetWindowSize(window().sdlWindow(), 800, 450);
  for (int i = 0; i < 20 && window().drawableSize() != glm::ivec2(800, 450); ++i) {
    SDL_Delay(10);
    Tick();
  }
  Tick();
  ASSERT_EQ(window().drawableSize(), glm::ivec2(800, 450));
  EXPECT_EQ(renderer().screenSize(), glm::ivec2(800, 450));
  Image frame = Grab();
  EXPECT_EQ(frame.width, 800);
  EXPECT_EQ(frame.height, 450);
  EXPECT_EQ(frame.At(799, 449), glm::u8vec4(51, 51, 51, 255));
}

}  // namespace
}  // namespace moltarra::testing
