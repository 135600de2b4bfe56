/*
 * Checks where layout puts rectangles on a 1280x720 canvas whose origin is the bottom-left corner.
 * The tests build elements under the fixture's canvas, run UpdateLayout, and then compare the
 * local corners, mapped through toCanvas, in canvas units. The scaling test goes on to screen
 * pixels, where y runs down.
 */
#include "UiFixture.h"

#include "platform/core/Node.h"
#include "platform/ui/UiImage.h"

namespace engine::ui::testing {
namespace {

using LayoutTest = UiTest;

glm::vec2 CanvasPoint(const UiPlacement& rect, glm::vec2 local) {
  return glm::vec2(rect.toCanvas() * glm::vec4(local, 0, 1));
}

TEST_F(LayoutTest, AnchorsPivotAndPositionPlaceTheRectangle) {
  struct Case {
    glm::vec2 anchor, pivot, position, size, expectedMin;
  };
  // The pivot lands at the anchor's point plus the position, and the minimum corner is the pivot
  // less its share of the size. Top-right: (1280, 720) + (-10, -20) = (1270, 700), less (100, 50)
  // gives (1170, 650).
  const Case cases[] = {
      {{0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}},              // bottom-left corner
      {{1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1170, 650}},         // top-right corner
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335}},  // centred
      {{0.5f, 1}, {0.5f, 1}, {0, -5}, {200, 40}, {540, 675}},       // top centre
  };
  for (const Case& c : cases) {
    SceneObject* object = CreateObject("Element", &canvasObject->node());
    auto* rect = object->AddComponent<UiPlacement>();
    rect->Place(c.anchor, c.position, c.size, c.pivot);
    ui().UpdateLayout();
    EXPECT_EQ(CanvasPoint(*rect, rect->rect().min), c.expectedMin) << c.anchor.x << "," << c.anchor.y;
    EXPECT_EQ(rect->rect().size(), c.size);
  }
}

TEST_F(LayoutTest, StretchedChildKeepsItsInsetsInsideARotatedAndScaledParent) {
  auto* parent = Widget<UiImage>("Parent", {0.5f, 0.5f}, {0, 0}, {400, 200});
  SceneObject* child = CreateObject("Child", &parent->node());
  auto* rect = child->AddComponent<UiPlacement>();
  // The first pair is the inset at the minimum corner, the second at the maximum: 400 - 10 - 30 =
  // 360 wide and 200 - 20 - 40 = 140 high.
  rect->Stretch({10, 20}, {30, 40});
  ui().UpdateLayout();
  EXPECT_EQ(rect->rect().size(), glm::vec2(360, 140));
  EXPECT_EQ(CanvasPoint(*rect, rect->rect().min), glm::vec2(440 + 10, 260 + 20));
  EXPECT_EQ(CanvasPoint(*rect, rect->rect().max), glm::vec2(840 - 30, 460 - 40));

  parent->node().SetLocalScale({2, 2, 1});
  parent->node().SetLocalEuler({0, 0, 90});
  ui().UpdateLayout();
  // Turned a quarter anticlockwise about the parent's pivot at the canvas centre and doubled.
  const glm::vec2 corner = CanvasPoint(*rect, rect->rect().min);
  // Unturned, the corner lies (-190, -80) from the pivot. A quarter turn maps (x, y) to (-y, x),
  // so doubled it ends up (160, -380) away, at (800, -20).
  EXPECT_NEAR(corner.x, 640 - 2 * (-100 + 20), 1e-3);
  EXPECT_NEAR(corner.y, 360 + 2 * (-200 + 10), 1e-3);
}

TEST_F(LayoutTest, CanvasScalesByTheSmallerRatioAndAnchorsFollowTheEdges) {
  struct Case {
    glm::ivec2 screen;
    float scale;
    glm::vec2 canvasSize;
  };
  // 2560x1080 gives ratios 2 and 1.5, so the scale is 1.5 and the canvas widens to about 1706.7
  // units. 800x1200 gives 0.625 and about 1.67, so the canvas grows in height instead, to 1200 /
  // 0.625 = 1920.
  const Case cases[] = {{{1280, 720}, 1.0f, {1280, 720}},
                        {{1920, 1080}, 1.5f, {1280, 720}},
                        {{2560, 1080}, 1.5f, {2560 / 1.5f, 720}},
                        {{800, 1200}, 0.625f, {1280, 1920}}};
  auto* corner = Widget<UiImage>("TopRight", {1, 1}, {-50, -50}, {100, 100});
  for (const Case& c : cases) {
    ui().SetScreenSize(c.screen);
    ui().UpdateLayout();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.scale);
    EXPECT_NEAR(canvas->size().x, c.canvasSize.x, 1e-3);
    EXPECT_NEAR(canvas->size().y, c.canvasSize.y, 1e-3);
    // The top-right element stays 50 units in from the window's top-right corner.
    glm::vec2 centre = Screen(CanvasPoint(*corner->placement(), {0, 0}));
    EXPECT_NEAR(centre.x, c.screen.x - 50 * c.scale, 1e-3);
    EXPECT_NEAR(centre.y, 50 * c.scale, 1e-3);
  }
}

TEST_F(LayoutTest, InactiveBranchesAreNeitherLaidOutNorDrawn) {
  auto* shown = Widget<UiImage>("Shown", {0.5f, 0.5f}, {0, 0}, {10, 10});
  auto* hidden = Widget<UiImage>("Hidden", {0.5f, 0.5f}, {0, 0}, {10, 10});
  hidden->object().SetActive(false);
  ui().UpdateLayout();
  ASSERT_EQ(canvas->graphics().size(), 1u);
  EXPECT_EQ(canvas->graphics()[0], shown);
}

}  // namespace
}  // namespace engine::ui::testing
