/*
 * Places glyphs on shelves in one square image and caches their metrics by font, character and
 * size. Get() looks up the cache and calls Render() on a miss, which packs the glyph and queues
 * its drawing. image() allocates the pixels on first use and draws the queue. A full atlas is
 * emptied, which makes earlier texture coordinates stale and raises the generation.
 */
#include "platform/ui/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

namespace engine::ui {

namespace {
constexpr int kPadding = 1;
constexpr int kSolidBlock = 4;  // opaque square in the top-left corner

uint64_t KeyOf(const Font& font, char32_t codePoint, int pixelSize) {
  // The code point fills the low 32 bits, the size the next 10, and the font id starts at bit 44.
  // Get() limits sizes to 1000, which fits the mask of 1023.
  return (static_cast<uint64_t>(font.id()) << 44) | (static_cast<uint64_t>(pixelSize & 0x3FF) << 32) |
         static_cast<uint64_t>(codePoint);
}
}  // namespace

GlyphAtlas& GlyphAtlas::Shared() {
  static GlyphAtlas atlas;
  return atlas;
}

GlyphAtlas::GlyphAtlas() {
  image_.width = kSize;
  image_.height = kSize;
  image_.channels = 1;
  Reset();
}

void GlyphAtlas::Reset() {
  if (hasPixels()) ClearPixels();
  // Queued glyphs must go too, or they would be drawn over places given out again.
  pending_.clear();
  glyphs_.clear();
  // The first shelf starts at x = 5, clear of the solid block.
  shelfX_ = kSolidBlock + kPadding;
  shelfY_ = 0;
  shelfHeight_ = kSolidBlock;
  image_.MarkAllChanged();
  ++generation_;
}

void GlyphAtlas::ClearPixels() {
  std::fill(image_.pixels.begin(), image_.pixels.end(), 0);
  for (int y = 0; y < kSolidBlock; ++y) {
    for (int x = 0; x < kSolidBlock; ++x) image_.pixels[static_cast<size_t>(y) * kSize + x] = 255;
  }
  image_.MarkAllChanged();
}

bool GlyphAtlas::Pack(int width, int height, glm::ivec2& at) {
  if (width + kPadding > kSize || height + kPadding > kSize) return false;
  // A row that is full is closed, and the next starts below its tallest glyph plus the padding.
  if (shelfX_ + width + kPadding > kSize) {
    shelfY_ += shelfHeight_ + kPadding;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + height + kPadding > kSize) return false;
  at = {shelfX_, shelfY_};
  shelfX_ += width + kPadding;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

Glyph GlyphAtlas::Render(const Font& font, char32_t codePoint, int pixelSize) {
  int index = 0;
  const FontFace& face = font.FaceFor(codePoint, index);
  const float scale = face.ScaleForPixelHeight(static_cast<float>(pixelSize));
  Glyph glyph;
  glyph.missing = index == 0;
  glyph.advance = std::round(face.AdvanceWidth(index) * scale);
  int x0, y0, x1, y1;
  face.BitmapBox(index, scale, x0, y0, x1, y1);
  glyph.size = {std::max(0, x1 - x0), std::max(0, y1 - y0)};
  glyph.offset = {x0, y0};
  // Blanks such as a space take no room in the atlas but keep their advance.
  if (glyph.size.x == 0 || glyph.size.y == 0) {
    glyph.size = {0, 0};
    return glyph;
  }
  glm::ivec2 at;
  if (!Pack(glyph.size.x, glyph.size.y, at)) {
    Reset();
    // A second failure, with the atlas empty, means the glyph is too big for it at any time.
    if (!Pack(glyph.size.x, glyph.size.y, at)) {
      spdlog::error("A glyph of {} pixels does not fit the glyph atlas", pixelSize);
      glyph.size = {0, 0};
      return glyph;
    }
  }
  pending_.push_back({&face, index, scale, at, glyph.size});
  glyph.uvMin = glm::vec2(at) / static_cast<float>(kSize);
  glyph.uvMax = glm::vec2(at + glyph.size) / static_cast<float>(kSize);
  return glyph;
}

PixelBuffer& GlyphAtlas::image() {
  if (!hasPixels()) {
    image_.pixels.resize(static_cast<size_t>(kSize) * kSize);
    ClearPixels();
  }
  DrawPending();
  return image_;
}

void GlyphAtlas::DrawPending() {
  for (const PendingGlyph& g : pending_) {
    // The row stride is the atlas width, so the glyph is written straight into its place.
    g.face->Rasterize(g.index, g.scale, &image_.pixels[static_cast<size_t>(g.at.y) * kSize + g.at.x], g.size.x,
                      g.size.y, kSize);
    image_.MarkRowsChanged(g.at.y, g.at.y + g.size.y);
  }
  pending_.clear();
}

const Glyph& GlyphAtlas::Get(const Font& font, char32_t codePoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 1000);
  const uint64_t key = KeyOf(font, codePoint, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  // Rendered before the insert because it may reset the atlas and clear glyphs_. The returned
  // reference survives later inserts, but not a reset.
  Glyph glyph = Render(font, codePoint, pixelSize);
  return glyphs_.emplace(key, glyph).first->second;
}

}  // namespace engine::ui
