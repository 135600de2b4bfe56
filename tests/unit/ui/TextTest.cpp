#include "UiFixture.h"

#include <algorithm>

#include "platform/ui/Font.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf8.h"
#include "support/LogCapture.h"

namespace engine::ui::testing {
namespace {

// The coverage bitmap of one glyph, copied out of the atlas.
std::vector<uint8_t> Bitmap(const Glyph& g) {
  const PixelBuffer& atlas = GlyphAtlas::Shared().image();
  std::vector<uint8_t> out;
  const int x0 = static_cast<int>(g.uvMin.x * atlas.width), y0 = static_cast<int>(g.uvMin.y * atlas.height);
  for (int y = 0; y < g.size.y; ++y) {
    for (int x = 0; x < g.size.x; ++x) out.push_back(atlas.pixels[static_cast<size_t>(y0 + y) * atlas.width + x0 + x]);
  }
  return out;
}

TEST(Fonts, JapaneseAndTurkishCharactersHaveRealGlyphsNotTheBox) {
  const Font* font = FontLibrary::Get().Default();
  ASSERT_NE(font, nullptr);
  GlyphAtlas& atlas = GlyphAtlas::Shared();
  const Glyph& box = atlas.Get(*font, 0x10FFFD, 32);  // a private-use point no font has
  ASSERT_TRUE(box.missing);
  const std::vector<uint8_t> boxBitmap = Bitmap(box);
  std::vector<std::vector<uint8_t>> seen;
  const std::string text = "完走タイムでŞşİıĞğÇçÖöÜü";
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = utf8::Next(text, pos);
    const Glyph& g = atlas.Get(*font, c, 32);
    EXPECT_FALSE(g.missing) << static_cast<uint32_t>(c);
    std::vector<uint8_t> bitmap = Bitmap(g);
    EXPECT_NE(bitmap, boxBitmap) << static_cast<uint32_t>(c);
    EXPECT_GT(std::count_if(bitmap.begin(), bitmap.end(), [](uint8_t v) { return v > 128; }), 5);
    // Every character draws differently from every other one.
    EXPECT_EQ(std::find(seen.begin(), seen.end(), bitmap), seen.end()) << static_cast<uint32_t>(c);
    seen.push_back(std::move(bitmap));
  }
}

// Measuring a text (as a name tag does to fit its plate, headless too) needs no picture of
// it: the atlas draws its glyphs only when its image is asked for, each where its metrics
// placed it, the same coverage as the face draws by itself.
TEST(Fonts, TheAtlasDrawsItsGlyphsOnlyWhenItsImageIsAskedFor) {
  const Font* font = FontLibrary::Get().Default();
  ASSERT_NE(font, nullptr);
  GlyphAtlas atlas;
  const Glyph a = atlas.Get(*font, 'A', 40);
  const Glyph w = atlas.Get(*font, 'w', 40);
  EXPECT_GT(a.advance, 0);
  EXPECT_GT(w.size.x, 0);
  EXPECT_FALSE(atlas.hasPixels()) << "measuring drew nothing";
  const PixelBuffer& image = atlas.image();
  ASSERT_TRUE(atlas.hasPixels());
  EXPECT_EQ(image.pixels[0], 255) << "the solid corner is there";
  for (auto [c, g] : {std::pair{'A', a}, std::pair{'w', w}}) {
    int index = 0;
    const FontFace& face = font->FaceFor(static_cast<char32_t>(c), index);
    std::vector<uint8_t> own(static_cast<size_t>(g.size.x) * g.size.y);
    face.Rasterize(index, face.ScaleForPixelHeight(40), own.data(), g.size.x, g.size.y, g.size.x);
    const int x0 = static_cast<int>(g.uvMin.x * image.width), y0 = static_cast<int>(g.uvMin.y * image.height);
    std::vector<uint8_t> inAtlas;
    for (int y = 0; y < g.size.y; ++y) {
      for (int x = 0; x < g.size.x; ++x)
        inAtlas.push_back(image.pixels[static_cast<size_t>(y0 + y) * image.width + x0 + x]);
    }
    EXPECT_EQ(inAtlas, own) << c;
    EXPECT_GT(std::count_if(own.begin(), own.end(), [](uint8_t v) { return v > 128; }), 5) << c;
  }
}

TEST(Fonts, UnknownFontFallsBackToTheDefaultWithOneErrorLine) {
  testing_support::LogCapture log;
  const Font* a = FontLibrary::Get().Find("NoSuchFont");
  const Font* b = FontLibrary::Get().Find("NoSuchFont");
  EXPECT_EQ(a, FontLibrary::Get().Default());
  EXPECT_EQ(a, b);
  EXPECT_EQ(log.CountOf("NoSuchFont"), 1);
}

TEST(TextLayoutTest, WrapsAtSpacesAndBetweenJapaneseCharacters) {
  std::vector<GlyphQuad> glyphs;
  TextLayoutSettings s;
  s.font = FontLibrary::Get().Default();
  s.pixelSize = 20;
  s.boxSize = {120, 200};
  TextLayoutResult r = LayoutText("Race Rewards : Currency - $500", s, glyphs);
  EXPECT_GT(r.lines, 1);
  EXPECT_LE(r.extent.x, 120);
  r = LayoutText("タイムで完走しましたタイムで完走しました", s, glyphs);
  EXPECT_GT(r.lines, 1);
  EXPECT_LE(r.extent.x, 120);
  r = LayoutText("a\nb\nc", s, glyphs);
  EXPECT_EQ(r.lines, 3);
  s.wrap = false;
  r = LayoutText("Race Rewards : Currency - $500", s, glyphs);
  EXPECT_EQ(r.lines, 1);
}

TEST(TextLayoutTest, AlignmentPlacesTheTextInItsBox) {
  std::vector<GlyphQuad> glyphs;
  TextLayoutSettings s;
  s.font = FontLibrary::Get().Default();
  s.pixelSize = 20;
  s.boxSize = {300, 100};
  auto bounds = [&](TextAlign anchor) {
    s.anchor = anchor;
    LayoutText("Lap 1/3", s, glyphs);
    UiRect b{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const GlyphQuad& g : glyphs) {
      b.min = glm::min(b.min, g.min);
      b.max = glm::max(b.max, g.max);
    }
    return b;
  };
  const UiRect upperLeft = bounds(TextAlign::TopLeft);
  EXPECT_LT(upperLeft.min.x, 5);
  EXPECT_GT(upperLeft.max.y, 85);
  const UiRect centre = bounds(TextAlign::Center);
  EXPECT_NEAR(centre.center().x, 150, 3);
  EXPECT_NEAR(centre.center().y, 50, 5);
  const UiRect lowerRight = bounds(TextAlign::BottomRight);
  EXPECT_GT(lowerRight.max.x, 295);
  EXPECT_LT(lowerRight.min.y, 10);
}

TEST(TextLayoutTest, ALineTooWideForItsBoxEndsInAnEllipsisAtTheEdge) {
  std::vector<GlyphQuad> glyphs;
  TextLayoutSettings s;
  s.font = FontLibrary::Get().Default();
  s.pixelSize = 20;
  s.boxSize = {150, 40};
  s.wrap = false;
  s.ellipsis = true;
  auto right = [&] {
    float x = 0;
    for (const GlyphQuad& g : glyphs) x = std::max(x, g.max.x);
    return x;
  };
  const std::string fits = "Pia Ferran";
  TextLayoutResult whole = LayoutText(fits, s, glyphs);
  EXPECT_EQ(glyphs.size(), 9u);  // nothing cut from a text that fits
  for (const std::string text :
       {"1.  Genevieve Castellano-Whitford", "1.  Genevieve      Castellano", "完走タイムで完走タイムで完走"}) {
    TextLayoutResult cut = LayoutText(text, s, glyphs);
    EXPECT_LE(cut.extent.x, 150) << text;
    EXPECT_GT(cut.extent.x, 120) << text;  // cut at the edge, not earlier
    EXPECT_LE(right(), 150) << text;
    EXPECT_FALSE(cut.anyMissingGlyph) << text;
  }
  // Right-aligned, the cut line still starts inside the box.
  s.anchor = TextAlign::TopRight;
  LayoutText("1.  Genevieve Castellano-Whitford", s, glyphs);
  EXPECT_GE(glyphs.front().min.x, 0);
  s.ellipsis = false;
  EXPECT_GT(LayoutText("1.  Genevieve Castellano-Whitford", s, glyphs).extent.x, 150);
  EXPECT_GT(whole.extent.x, 0);
}

TEST(TextLayoutTest, ATooWideLineIsSetSmallerBeforeItIsCut) {
  std::vector<GlyphQuad> glyphs;
  TextLayoutSettings s;
  s.font = FontLibrary::Get().Default();
  s.pixelSize = 28;
  s.smallestPixelSize = 20;
  s.boxSize = {270, 36};
  s.wrap = false;
  s.ellipsis = true;
  // A text that fits keeps its own size: its line is as tall as before.
  const float fullHeight = LayoutText("2.  You   [120 mph]", s, glyphs).extent.y;
  TextLayoutSettings unshrunk = s;
  unshrunk.smallestPixelSize = 0;
  EXPECT_FLOAT_EQ(LayoutText("2.  You   [120 mph]", unshrunk, glyphs).extent.y, fullHeight);
  // A speed-trap row with a long name: set smaller, whole, inside the box.
  const std::string row = "1.  Deniz Arslan   [1234 mph]";
  unshrunk.ellipsis = false;
  ASSERT_GT(LayoutText(row, unshrunk, glyphs).extent.x, 270);
  const size_t wholeGlyphs = glyphs.size();
  TextLayoutResult fitted = LayoutText(row, s, glyphs);
  EXPECT_LE(fitted.extent.x, 270);
  EXPECT_LT(fitted.extent.y, fullHeight);
  EXPECT_EQ(glyphs.size(), wholeGlyphs);  // nothing cut
  // Too wide even at the smallest size: cut at the edge as before.
  TextLayoutResult cut = LayoutText("1.  Genevieve Castellano-Whitford   [1234 mph]", s, glyphs);
  EXPECT_LE(cut.extent.x, 270);
  EXPECT_GT(cut.extent.x, 240);
}

using TextWidgetTest = UiTest;

// The rows of a table in one size group: a row that must be set smaller to fit takes the
// others down with it, and they all come back up once no row needs it.
TEST_F(TextWidgetTest, TheRowsOfASizeGroupAreSetAlike) {
  std::vector<Text*> rows;
  for (int i = 0; i < 3; ++i) {
    auto* row = Widget<Text>("row", {0, 1}, {24, -10.0f - 37 * static_cast<float>(i)}, {270, 36});
    row->fontSize = 28;
    row->smallestFontSize = 20;
    row->wrap = false;
    row->ellipsis = true;
    row->sizeGroup = 1;
    rows.push_back(row);
  }
  auto* alone = Widget<Text>("alone", {0, 0}, {24, 40}, {270, 36});
  alone->fontSize = 28;
  alone->smallestFontSize = 20;
  alone->wrap = false;
  rows[0]->text = "1.  Deniz Arslan   [1234 mph]";
  rows[1]->text = "2.  Mia Ito   [130 mph]";
  rows[2]->text = "3.  You   [115 mph]";
  alone->text = "3.  You   [115 mph]";
  ui().BuildBatch();
  const int squeezed = rows[0]->layout().pixelSize;
  EXPECT_LT(squeezed, 28) << "the long row is set smaller to fit";
  EXPECT_GE(squeezed, 20);
  for (Text* row : rows) EXPECT_EQ(row->layout().pixelSize, squeezed) << row->text;
  EXPECT_EQ(alone->layout().pixelSize, 28) << "a text in no group keeps its own size";
  const int layouts = rows[2]->layoutCount();
  ui().BuildBatch();
  EXPECT_EQ(rows[2]->layoutCount(), layouts) << "a steady table is not laid out again";

  rows[0]->text = "1.  Aiko   [134 mph]";
  ui().BuildBatch();
  for (Text* row : rows) EXPECT_EQ(row->layout().pixelSize, 28) << row->text;
}

TEST_F(TextWidgetTest, UnchangedTextIsNotLaidOutAgain) {
  auto* label = Widget<Text>("rank", {0.5f, 0.5f}, {0, 0}, {300, 40});
  label->text = "Pos 2/4";
  ui().BuildBatch();
  ui().BuildBatch();
  EXPECT_EQ(label->layoutCount(), 1);
  label->SetText("Pos 2/4");  // the HUD writes the same text every frame
  label->text = std::string("Pos ") + "2/4";
  ui().BuildBatch();
  EXPECT_EQ(label->layoutCount(), 1);
  label->SetText("Pos 1/4");
  ui().BuildBatch();
  EXPECT_EQ(label->layoutCount(), 2);
  ui().SetScreenSize({1920, 1080});  // glyphs are rendered at the new pixel size
  ui().BuildBatch();
  EXPECT_EQ(label->layoutCount(), 3);
}

}  // namespace
}  // namespace engine::ui::testing
