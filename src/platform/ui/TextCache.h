#pragma once
#include <string>
#include <vector>

#include "platform/ui/TextLayout.h"

namespace engine::ui {

class Font;

// A text's glyph layout, kept until one of its inputs changes. Comparing and keeping
// the inputs reuses their storage, so an unchanged text touches no heap.
class TextCache {
 public:
  struct Request {
    const std::string* text = nullptr;
    const std::string* font = nullptr;
    int pixelSize = 14;
    int smallestPixelSize = 0;
    glm::vec2 box{0.0f};
    TextAlign anchor = TextAlign::TopLeft;
    bool wrap = true;
    bool ellipsis = false;
    float lineSpacing = 1.0f;
  };
  // Lays out again if anything differs from last time; true when it did.
  bool Update(const Request& request);
  const std::vector<GlyphQuad>& glyphs() const { return glyphs_; }
  const TextLayoutResult& result() const { return result_; }
  int layoutCount() const { return layoutCount_; }

 private:
  std::string text_;
  std::string fontName_;
  const Font* font_ = nullptr;
  int pixels_ = 0;
  int smallestPixels_ = 0;
  glm::vec2 box_{-1.0f};
  TextAlign anchor_ = TextAlign::TopLeft;
  bool wrap_ = true;
  bool ellipsis_ = false;
  float spacing_ = 1.0f;
  uint64_t generation_ = 0;
  std::vector<GlyphQuad> glyphs_;
  TextLayoutResult result_;
  int layoutCount_ = 0;
};

}  // namespace engine::ui
