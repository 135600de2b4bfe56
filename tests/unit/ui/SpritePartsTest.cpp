// The parts of a sprite that are drawn in place of its whole rectangle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/core/Node.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/SpriteRoot.h"
#include "platform/ui/UiImage.h"

namespace engine::ui::testing {
namespace {

// An atlas of `size` pixels whose alpha is `alphaAt(x, y)` (colour white).
PixelBuffer Pixels(glm::ivec2 size, const std::function<uint8_t(int, int)>& alphaAt) {
  PixelBuffer pixels;
  pixels.width = size.x;
  pixels.height = size.y;
  pixels.pixels.assign(static_cast<size_t>(size.x) * size.y * 4, 255);
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) pixels.pixels[(static_cast<size_t>(y) * size.x + x) * 4 + 3] = alphaAt(x, y);
  }
  return pixels;
}

bool Covered(const std::vector<FramePart>& parts, glm::vec2 share) {
  for (const FramePart& part : parts) {
    if (glm::all(glm::greaterThanEqual(share, part.min)) && glm::all(glm::lessThanEqual(share, part.max))) return true;
  }
  return false;
}

float CoveredShare(const std::vector<FramePart>& parts) {
  float area = 0;
  for (const FramePart& part : parts) area += (part.max.x - part.min.x) * (part.max.y - part.min.y);
  return area;
}

// Every pixel of the sprite that a filtered lookup can give any colour (it, or one of the
// pixels around it in the atlas, is not clear) lies in a part.
void ExpectEverythingVisibleCovered(const PixelBuffer& pixels, glm::ivec2 topLeft, glm::ivec2 size,
                                    const std::vector<FramePart>& parts) {
  auto alpha = [&](int x, int y) {
    x = std::clamp(x, 0, pixels.width - 1);
    y = std::clamp(y, 0, pixels.height - 1);
    return pixels.pixels[(static_cast<size_t>(y) * pixels.width + x) * 4 + 3];
  };
  int uncovered = 0;
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      bool visible = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) visible = visible || alpha(topLeft.x + x + dx, topLeft.y + y + dy) != 0;
      }
      const glm::vec2 centre = (glm::vec2(x, y) + 0.5f) / glm::vec2(size);
      uncovered += visible && !Covered(parts, centre);
    }
  }
  EXPECT_EQ(uncovered, 0);
}

TEST(SpritePartsTest, ClearStretchesAreLeftOutAndEverythingElseIsKept) {
  struct Case {
    std::string name;
    glm::ivec2 atlasSize;
    glm::ivec2 topLeft;
    glm::ivec2 size;
    std::function<uint8_t(int, int)> alpha;
    float mostCovered;  // the parts cover at most this share of the frame
  };
  auto ring = [](int x, int y) -> uint8_t {
    const float r = glm::length(glm::vec2(x, y) + 0.5f - 32.0f);
    return r > 24.0f && r < 31.0f ? 200 : 0;
  };
  const std::vector<Case> cases = {
      {"a frame with a clear middle",
       {64, 64},
       {0, 0},
       {64, 64},
       [](int x, int y) -> uint8_t { return x < 6 || y < 6 || x >= 58 || y >= 58 ? 255 : 0; },
       0.5f},
      {"a ring: clear corners and middle", {64, 64}, {0, 0}, {64, 64}, ring, 0.9f},
      {"one faint pixel",
       {64, 64},
       {0, 0},
       {64, 64},
       [](int x, int y) -> uint8_t { return x == 40 && y == 17 ? 1 : 0; },
       0.05f},
      // A filtered lookup at the sprite's edge reads the atlas beside it.
      {"clear, beside an opaque sprite",
       {96, 64},
       {0, 0},
       {64, 64},
       [](int x, int) -> uint8_t { return x >= 64 ? 255 : 0; },
       0.2f},
      {"a sprite inside the atlas",
       {128, 96},
       {40, 20},
       {64, 48},
       [](int x, int y) -> uint8_t { return (x - 40) + (y - 20) < 30 ? 255 : 0; },
       0.7f},
      {"an odd size that does not split evenly",
       {37, 21},
       {0, 0},
       {37, 21},
       [](int x, int y) -> uint8_t { return x > 30 && y < 3 ? 90 : 0; },
       0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelBuffer pixels = Pixels(c.atlasSize, c.alpha);
    const std::vector<FramePart> parts = FindVisibleParts(pixels, c.topLeft, c.size);
    ASSERT_FALSE(parts.empty());
    ExpectEverythingVisibleCovered(pixels, c.topLeft, c.size, parts);
    EXPECT_LE(CoveredShare(parts), c.mostCovered);
    for (const FramePart& part : parts) {
      EXPECT_TRUE(glm::all(glm::lessThan(part.min, part.max)));
      EXPECT_TRUE(glm::all(glm::greaterThanEqual(part.min, glm::vec2(0))) &&
                  glm::all(glm::lessThanEqual(part.max, glm::vec2(1))));
    }
  }
}

TEST(SpritePartsTest, AnOpaqueSpriteIsOneWholePartAndAClearOneHasNone) {
  const PixelBuffer opaque = Pixels({40, 24}, [](int, int) -> uint8_t { return 255; });
  EXPECT_EQ(FindVisibleParts(opaque, {0, 0}, {40, 24}), std::vector<FramePart>{FramePart{}});
  // A sprite smaller than a cell with one clear corner pixel: nothing there is wholly clear.
  const PixelBuffer small = Pixels({6, 6}, [](int x, int y) -> uint8_t { return x == 0 && y == 0 ? 0 : 255; });
  EXPECT_EQ(FindVisibleParts(small, {0, 0}, {6, 6}), std::vector<FramePart>{FramePart{}});
  const PixelBuffer clear = Pixels({40, 24}, [](int, int) -> uint8_t { return 0; });
  EXPECT_TRUE(FindVisibleParts(clear, {0, 0}, {40, 24}).empty());
  // Coverage pictures (one channel) and broken buffers are drawn whole.
  PixelBuffer coverage = clear;
  coverage.channels = 1;
  EXPECT_EQ(FindVisibleParts(coverage, {0, 0}, {40, 24}).size(), 1u);
  PixelBuffer shortBuffer = clear;
  shortBuffer.pixels.resize(10);
  EXPECT_EQ(FindVisibleParts(shortBuffer, {0, 0}, {40, 24}).size(), 1u);
}

class SpritePartsDrawingTest : public UiTest {
 protected:
  void SetUp() override {
    auto atlas = std::make_unique<SpriteAtlas>(
        "parts-test", Pixels({64, 64}, [](int x, int y) -> uint8_t {
          return x < 6 || y < 6 || x >= 58 || y >= 58 ? 255 : 0;  // a frame with a clear middle
        }));
    atlas->Add("parts_test_frame", {0, 0}, {64, 64});
    atlasPixels = &atlas->pixels();
    SpriteLibrary::Get().AddAtlas(std::move(atlas));
    image = Widget<UiImage>("frame", {0.5f, 0.5f}, {0, 0}, {320, 320});
    image->SetSprite("parts_test_frame");
  }

  float DrawnArea() { return UiTest::DrawnArea(ui().BuildBatch()); }

  PixelBuffer* atlasPixels = nullptr;
  UiImage* image = nullptr;
};

TEST_F(SpritePartsDrawingTest, AnImageDrawsOnlyItsVisiblePartsAndFollowsChangedPixels) {
  // Filled images keep their own shapes: a fill of the whole is the whole rectangle.
  image->imageType = ImageType::Filled;
  const float whole = DrawnArea();
  ASSERT_GT(whole, 0.0f);
  image->imageType = ImageType::Simple;
  // The border is 6 of 64 pixels: only the outer ring of 8-pixel cells (28 of 64) is kept.
  EXPECT_NEAR(DrawnArea(), whole * 28.0f / 64.0f, 1.0f);
  // Pixels painted into the middle later are drawn too.
  for (size_t i = 3; i < atlasPixels->pixels.size(); i += 4) atlasPixels->pixels[i] = 255;
  atlasPixels->MarkAllChanged();
  EXPECT_NEAR(DrawnArea(), whole, 1.0f);
}

TEST_F(SpritePartsDrawingTest, ATurnedSpriteIsDrawnWhole) {
  image->object().SetActive(false);
  SceneObject* root = CreateObject("UI Root");
  root->AddComponent<SpriteRoot>();
  SceneObject* object = CreateObject("turned", &root->node());
  auto* sprite = object->AddComponent<Sprite2D>();
  sprite->SetSprite("parts_test_frame");
  sprite->width = sprite->height = 100;
  Frames(1);
  const float straight = DrawnArea();
  object->node().SetLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
  const float turned = DrawnArea();
  EXPECT_LT(straight, turned * 0.5f);
  EXPECT_GT(turned, 0.0f);
}

}  // namespace
}  // namespace engine::ui::testing
