#pragma once
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/Font.h"
#include "platform/ui/UiTypes.h"

namespace engine::ui {

// One glyph's quad in pixels, relative to the bottom-left corner of the text's box, y up.
struct GlyphQuad {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 uvMin{0.0f};  // at min (bottom-left)
  glm::vec2 uvMax{0.0f};  // at max (top-right)
};

enum class HorizontalAlign { Left, Center, Right };

struct TextLayoutSettings {
  const Font* font = nullptr;
  int pixelSize = 14;
  glm::vec2 boxSize{0.0f};  // pixels; the width wraps when wrap is set
  bool wrap = true;
  bool ellipsis = false;  // a line wider than the box is cut short and ends in "…"
  // Above 0, a text wider than the box is set smaller, down to this size, before it is cut.
  int smallestPixelSize = 0;
  TextAlign anchor = TextAlign::TopLeft;
  float lineSpacing = 1.0f;
};

struct TextLayoutResult {
  glm::vec2 extent{0.0f};  // width of the widest line, height of all lines
  int pixelSize = 0;       // the size the text was set at (below the asked one when it was set smaller)
  int lines = 0;
  bool anyMissingGlyph = false;
};

// Lays out UTF-8 text into glyph quads (out is cleared, its capacity kept). Lines break
// at "\n", and, when wrapping, at spaces or between Japanese characters.
TextLayoutResult LayoutText(std::string_view text, const TextLayoutSettings& settings, std::vector<GlyphQuad>& out);

// The size LayoutText sets the text at: its own, or smaller (down to smallestPixelSize)
// until every line fits the box's width.
int FittingPixelSize(std::string_view text, const TextLayoutSettings& settings);

// Line height in pixels for a font at a size.
float LineHeight(const Font& font, int pixelSize, float lineSpacing = 1.0f);

}  // namespace engine::ui
