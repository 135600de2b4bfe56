/*
 * Checks the triangles that the UI puts into its batch for a frame: where they lie, their colours
 * and their order, and that building a steady frame makes no heap allocations. The tests place
 * widgets on a canvas, build the batch and read its vertices back in screen pixels, with y growing
 * downwards. For the allocation check, the global new and delete are replaced for the whole
 * program, so every test linked here runs on them.
 */
#include "UiFixture.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/ui/Panel.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/SpriteRoot.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

// Counts heap allocations in this test program, to show that a steady UI makes none.
namespace {
// Atomic because any thread may allocate, and initialised at compile time so that allocations made
// before main are counted correctly.
std::atomic<long> allocations{0};
}
// A request for 0 bytes must still give a non-null pointer, which malloc(0) does not promise, so 1
// byte is asked for.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size ? size : 1);
}
// The array forms pass through the single forms, so each allocation is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Every form of delete that can meet a block from the news above frees it the same way.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace engine::ui::testing {
namespace {

class DrawingTest : public UiTest {
 protected:
  // The screen-space bounds of the triangles drawn.
  static UiRect Bounds(const UiBatch& batch, size_t first, size_t count) {
    // Starts inside out so that the first vertex sets both corners; with a count of 0 it stays
    // inside out.
    UiRect b{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (size_t i = first; i < first + count; ++i) {
      b.min = glm::min(b.min, glm::vec2(batch.vertices()[i].position));
      b.max = glm::max(b.max, glm::vec2(batch.vertices()[i].position));
    }
    return b;
  }
};

TEST_F(DrawingTest, FilledImageDrawsTheFilledPartInItsColour) {
  // Centred on (640, 360), the image covers x 540 to 740 and y 340 to 380.
  auto* image = Widget<UiImage>("nitroBar", {0.5f, 0.5f}, {0, 0}, {200, 40});
  image->color = {0, 1, 0, 1};
  image->imageType = ImageType::Filled;
  image->fillAmount = 0.5f;
  const UiBatch& batch = ui().BuildBatch();
  // One rectangle is two triangles, or 6 vertices.
  ASSERT_EQ(batch.vertices().size(), 6u);
  const UiRect drawn = Bounds(batch, 0, 6);
  EXPECT_FLOAT_EQ(drawn.min.x, 540);
  EXPECT_FLOAT_EQ(drawn.max.x, 640);  // half of 540..740, from the left
  EXPECT_FLOAT_EQ(drawn.min.y, 340);
  EXPECT_FLOAT_EQ(drawn.max.y, 380);
  EXPECT_EQ(batch.vertices()[0].color, glm::u8vec4(0, 255, 0, 255));

  image->fillOrigin = 1;  // from the right
  EXPECT_FLOAT_EQ(Bounds(ui().BuildBatch(), 0, 6).min.x, 640);
  image->fillMethod = FillMethod::Vertical;
  image->fillOrigin = 0;  // from the bottom, which is the larger screen y
  const UiRect vertical = Bounds(ui().BuildBatch(), 0, 6);
  EXPECT_FLOAT_EQ(vertical.min.y, 360);
  EXPECT_FLOAT_EQ(vertical.max.y, 380);
  image->fillAmount = 0;
  // An empty fill must add no vertices, not even triangles without area.
  EXPECT_TRUE(ui().BuildBatch().vertices().empty());
}

TEST_F(DrawingTest, RadialFillCoversItsShareOfTheRectangle) {
  auto* image = Widget<UiImage>("gauge", {0.5f, 0.5f}, {0, 0}, {100, 60});
  image->imageType = ImageType::Filled;
  image->fillMethod = FillMethod::Radial360;
  for (float amount : {0.125f, 0.25f, 0.5f, 0.625f, 1.0f}) {
    image->fillAmount = amount;
    // The sweep is stretched to the rectangle's shape: an eighth of 6000 is 750, half of a 50 by
    // 30 quadrant along its diagonal. A true 45 degree ray would cut off 450 or 1050.
    EXPECT_NEAR(DrawnArea(ui().BuildBatch()), 6000 * amount, 1.0f) << amount;
  }
  // Starting at the top going clockwise, a quarter covers the top-right quadrant.
  image->fillOrigin = 2;
  image->fillAmount = 0.25f;
  const UiBatch& batch = ui().BuildBatch();
  const UiRect quadrant = Bounds(batch, 0, batch.vertices().size());
  EXPECT_NEAR(quadrant.min.x, 640, 1e-3);
  EXPECT_NEAR(quadrant.max.x, 690, 1e-3);
  EXPECT_NEAR(quadrant.min.y, 330, 1e-3);
  EXPECT_NEAR(quadrant.max.y, 360, 1e-3);
}

TEST_F(DrawingTest, WidgetsDrawInHierarchyOrderAndCanvasesBySortingOrder) {
  // A canvas inside another is drawn once, by itself, in its own order.
  SceneObject* overlay = CreateObject("Overlay", &canvasObject->node());
  // The overlay is created before the other widgets but must come last, through its sorting order.
  overlay->AddComponent<Canvas>()->sortingOrder = 2;
  auto* top = Widget<Panel>("fade", {0.5f, 0.5f}, {0, 0}, {10, 10}, overlay);
  top->color = {0, 0, 0, 1};
  auto* first = Widget<UiImage>("first", {0.5f, 0.5f}, {0, 0}, {10, 10});
  first->color = {1, 0, 0, 1};
  auto* second = Widget<UiImage>("second", {0.5f, 0.5f}, {0, 0}, {10, 10}, &first->object());
  second->color = {0, 0, 1, 1};
  const UiBatch& batch = ui().BuildBatch();
  // Three widgets of 6 vertices each; drawing the inner canvas with its parent as well would give
  // 24.
  ASSERT_EQ(batch.vertices().size(), 18u);
  EXPECT_EQ(batch.vertices()[0].color, glm::u8vec4(255, 0, 0, 255));
  EXPECT_EQ(batch.vertices()[6].color, glm::u8vec4(0, 0, 255, 255));
  EXPECT_EQ(batch.vertices()[12].color, glm::u8vec4(0, 0, 0, 255));
}

TEST_F(DrawingTest, SteadyUiBuildsItsFrameWithoutHeapAllocations) {
  SceneObject* rootObject = CreateObject("UI Root");
  rootObject->AddComponent<SpriteRoot>();
  for (int i = 0; i < 50; ++i) {
    auto* label = Widget<Text>("label", {0, 1}, {100.0f + i, -20.0f - i * 10}, {300, 30});
    // The text mixes scripts so that characters beyond ASCII are covered too.
    label->text = "Pos " + std::to_string(i) + "/50 Şükrü タイム";
    auto* bar = Widget<UiImage>("bar", {0, 0}, {200.0f + i, 20}, {100, 10});
    bar->imageType = ImageType::Filled;
    bar->fillAmount = 0.5f;
    CreateObject("sprite", &rootObject->node())->AddComponent<Sprite2D>();
  }
  // The frames and the two builds let buffers and anything else made on first use reach their
  // final size before counting starts.
  Frames(2);
  ui().BuildBatch();
  ui().BuildBatch();
  // The counter covers the whole program, so nothing else that allocates may come between the two
  // readings.
  const long before = allocations.load();
  for (int frame = 0; frame < 10; ++frame) ui().BuildBatch();
  EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
}  // namespace engine::ui::testing
