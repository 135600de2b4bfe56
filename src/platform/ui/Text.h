#pragma once
#include <string>
#include <vector>

#include "platform/ui/TextCache.h"
#include "platform/ui/UiVisual.h"

namespace engine::ui {

// A text label on a canvas. Glyphs missing from its font come from the Japanese font
// (or the default one). The layout is kept until the text, font, size, rectangle or
// canvas scale changes, so a label that stays the same costs no allocation per frame.
class Text : public UiVisual {
 public:
  std::string text;
  std::string font = "DejaVuSans";
  int fontSize = 14;
  TextAlign alignment = TextAlign::TopLeft;
  bool wrap = true;          // wrap lines at the rectangle's width; else they run on
  bool ellipsis = false;     // a line wider than the rectangle is cut short and ends in "…"
  int smallestFontSize = 0;  // above 0: a text too wide is first set smaller, down to this size
  // Above 0: the texts of one canvas in the same group (the rows of a table) are all set at
  // one size, the largest at which every one of them fits, so no row stands out.
  int sizeGroup = 0;
  float lineSpacing = 1.0f;

  Text() { catchesPointer = false; }
  static void Describe(Fields& f);

  void SetText(std::string_view value) {
    if (text != value) text.assign(value.data(), value.size());
  }

  void Emit(UiBatch& batch, const glm::mat4& toScreen, const UiRect& rect, float pixelsPerUnit) override;

  // Lays the text out for a canvas scale if anything changed (also used headless).
  void UpdateLayout(const UiRect& rect, float pixelsPerUnit);
  // The pixel size the text would be set at on its own in that box (kept while nothing changes).
  int FittingPixelSize(const UiRect& rect, float pixelsPerUnit);
  // The largest pixel size its size group allows (0: no limit); its canvas sets it each frame.
  void LimitPixelSize(int pixels) { pixelLimit_ = pixels; }
  const std::vector<GlyphQuad>& glyphs() const { return cache_.glyphs(); }
  const TextLayoutResult& layout() const { return cache_.result(); }
  // Counts how often the text was laid out (tests check that steady texts are not).
  int layoutCount() const { return cache_.layoutCount(); }

 private:
  TextCache::Request RequestFor(const UiRect& rect, float pixelsPerUnit) const;

  struct Fit {
    std::string text;
    std::string font;
    int pixels = 0;
    int smallest = 0;
    glm::vec2 box{-1.0f};
    bool wrap = false;
    int fitted = 0;
  };
  TextCache cache_;
  Fit fit_;
  int pixelLimit_ = 0;
};

}  // namespace engine::ui
