#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/Font.h"
#include "platform/ui/PixelBuffer.h"

namespace engine::ui {

// A glyph rendered at one pixel size and packed into the glyph atlas.
struct Glyph {
  glm::vec2 uvMin{0.0f};  // top-left of the bitmap in the atlas
  glm::vec2 uvMax{0.0f};  // bottom-right
  glm::ivec2 size{0};     // bitmap size in pixels (0 for blanks)
  glm::ivec2 offset{0};   // bitmap's top-left relative to the pen on the baseline, y downwards
  float advance = 0;      // pen advance in pixels
  bool missing = false;   // no face of the font has this character: drawn as the box
};

// One coverage atlas for every font and size, filled on demand. When it is full it is
// cleared and refilled; generation() then changes so texts lay themselves out again.
// A glyph gets its place and metrics at once, its pixels only when the image is asked for:
// laying out text to measure it (headless, nothing drawn) needs no picture of it.
class GlyphAtlas {
 public:
  static constexpr int kSize = 2048;
  static GlyphAtlas& Shared();

  GlyphAtlas();
  const Glyph& Get(const Font& font, char32_t codePoint, int pixelSize);
  // The pixels, with every glyph placed so far drawn into them.
  PixelBuffer& image();
  bool hasPixels() const { return !image_.pixels.empty(); }
  uint64_t generation() const { return generation_; }
  size_t glyphCount() const { return glyphs_.size(); }
  // The atlas's top-left pixel is opaque, so solid shapes can be drawn from it.
  glm::vec2 solidUv() const { return {0.5f / kSize, 0.5f / kSize}; }

 private:
  bool Pack(int width, int height, glm::ivec2& at);
  void Reset();
  Glyph Render(const Font& font, char32_t codePoint, int pixelSize);
  void ClearPixels();
  void DrawPending();

  struct PendingGlyph {
    const FontFace* face;
    int index;
    float scale;
    glm::ivec2 at;
    glm::ivec2 size;
  };
  PixelBuffer image_;
  std::vector<PendingGlyph> pending_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  uint64_t generation_ = 1;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace engine::ui
