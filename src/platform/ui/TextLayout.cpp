/*
 * Breaks text into lines, shrinks or cuts them to the box and places a quad for each glyph that
 * has a size. LayoutText first picks a pixel size by trial line breaks, then lays out at that
 * size. Measuring and placing both take glyphs from the shared atlas, so either can make it clear
 * itself; the generation number shows whether quads already placed are stale.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/Utf8.h"

namespace engine::ui {

namespace {

// Byte offsets into the text, end excluded. The width may still count spaces at the end, which
// TrimmedWidth takes off.
struct Line {
  size_t begin = 0;
  size_t end = 0;
  float width = 0;
};

// Characters between which a line may break without a space.
bool IsWideScript(char32_t c) {
  return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

struct Metrics {
  float ascent;
  float descent;
  float lineHeight;
};

// Descent is negative below the baseline, so it is subtracted to get a height. The line height is
// rounded so that baselines stay on whole pixels from line to line.
Metrics MetricsOf(const Font& font, int pixelSize, float lineSpacing) {
  const FontFace& face = font.primary();
  const float scale = face.ScaleForPixelHeight(static_cast<float>(pixelSize));
  Metrics m;
  m.ascent = face.ascent() * scale;
  m.descent = face.descent() * scale;
  m.lineHeight = std::round((face.ascent() - face.descent() + face.lineGap()) * scale * lineSpacing);
  return m;
}

// Splits text into lines, breaking at the box width when wrapping.
void BreakLines(std::string_view text, const TextLayoutSettings& s, GlyphAtlas& atlas, std::vector<Line>& lines) {
  // Zero means no limit.
  const float maxWidth = s.wrap && s.boxSize.x > 0 ? s.boxSize.x : 0;
  Line line;
  size_t breakAt = std::string_view::npos;  // where the line may end
  float widthAtBreak = 0;
  size_t resumeAt = 0;  // where the next line starts after breakAt
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t charBegin = pos;
    const char32_t c = utf8::Next(text, pos);
    if (c == '\n') {
      line.end = charBegin;
      lines.push_back(line);
      // The newline belongs to neither line, and a text ending in one gets an empty last line.
      line = Line{pos, pos, 0};
      breakAt = std::string_view::npos;
      continue;
    }
    if (c == '\r') continue;
    const float advance = atlas.Get(*s.font, c, s.pixelSize).advance;
    // A space is dropped at a break, so the next line resumes after it; a wide character is kept
    // and starts the next line.
    if (c == ' ') {
      breakAt = charBegin;
      widthAtBreak = line.width;
      resumeAt = pos;
    } else if (IsWideScript(c) && charBegin > line.begin) {
      breakAt = charBegin;
      widthAtBreak = line.width;
      resumeAt = charBegin;
    }
    // With a width of 50 and every advance 10, "abc defg" overflows at "e": the line ends at byte
    // 3 with width 30, and reading goes back to "d" at byte 4. Spaces may overhang the edge. A
    // line's first character is accepted even when it is wider than the box, otherwise the loop
    // would never advance.
    if (maxWidth > 0 && c != ' ' && line.width + advance > maxWidth && charBegin > line.begin) {
      if (breakAt != std::string_view::npos && breakAt > line.begin) {
        line.end = breakAt;
        line.width = widthAtBreak;
        lines.push_back(line);
        line = Line{resumeAt, resumeAt, 0};
        pos = resumeAt;
      } else {
        // No usable break point, so the word is split before this character.
        line.end = charBegin;
        lines.push_back(line);
        line = Line{charBegin, charBegin, 0};
        pos = charBegin;
      }
      breakAt = std::string_view::npos;
      continue;
    }
    line.width += advance;
    line.end = pos;
  }
  // At least one line is pushed even for empty text.
  line.end = text.size();
  lines.push_back(line);
}

float TrimmedWidth(std::string_view text, const Line& line, const TextLayoutSettings& s, GlyphAtlas& atlas) {
  float width = line.width;
  size_t end = line.end;
  while (end > line.begin && text[end - 1] == ' ') {
    --end;
    width -= atlas.Get(*s.font, ' ', s.pixelSize).advance;
  }
  return std::max(0.0f, width);
}

constexpr char32_t kEllipsis = U'\u2026';

// Where a line too wide for the box is cut so that it and an ellipsis fit; width becomes
// the shortened line's, the ellipsis included.
size_t CutToFit(std::string_view text, const Line& line, const TextLayoutSettings& s, GlyphAtlas& atlas, float& width) {
  const float dots = atlas.Get(*s.font, kEllipsis, s.pixelSize).advance;
  // With a box of 50, an ellipsis of 10 and advances of 10, room is 40 and four characters stay.
  // When room is too small for the first character, only the ellipsis is left.
  const float room = s.boxSize.x - dots;
  float pen = 0;
  size_t end = line.begin;
  for (size_t pos = line.begin; pos < line.end;) {
    const float advance = atlas.Get(*s.font, utf8::Next(text, pos), s.pixelSize).advance;
    if (pen + advance > room) break;
    pen += advance;
    end = pos;
  }
  // Spaces before the ellipsis are dropped, so it follows the last word directly.
  while (end > line.begin && text[end - 1] == ' ') {
    --end;
    pen -= atlas.Get(*s.font, ' ', s.pixelSize).advance;
  }
  width = std::max(0.0f, pen) + dots;
  return end;
}

float WidestLine(std::string_view text, const TextLayoutSettings& s, GlyphAtlas& atlas) {
  // Kept between calls for its capacity; BreakLines appends, so it must be cleared first.
  thread_local std::vector<Line> lines;
  lines.clear();
  BreakLines(text, s, atlas, lines);
  float widest = 0;
  for (const Line& line : lines) widest = std::max(widest, TrimmedWidth(text, line, s, atlas));
  return widest;
}

// The largest size from the text's own down to the smallest allowed at which every line
// fits the box's width (the smallest when none does).
int FitPixelSize(std::string_view text, const TextLayoutSettings& s, GlyphAtlas& atlas) {
  if (s.smallestPixelSize <= 0 || s.smallestPixelSize >= s.pixelSize || s.boxSize.x <= 0 || !s.font) {
    return s.pixelSize;
  }
  TextLayoutSettings trial = s;
  // Each size is measured afresh, as advances depend on it. From 20 down to 12, sizes 20 to 13 are
  // tried and 12 is returned unmeasured. When wrapping, a line is too wide only if a single
  // character is, so this mostly serves text that does not wrap.
  for (; trial.pixelSize > s.smallestPixelSize; --trial.pixelSize) {
    if (WidestLine(text, trial, atlas) <= s.boxSize.x) break;
  }
  return trial.pixelSize;
}

TextLayoutResult LayoutOnce(std::string_view text, const TextLayoutSettings& s, std::vector<GlyphQuad>& out) {
  GlyphAtlas& atlas = GlyphAtlas::Shared();
  TextLayoutResult result;
  out.clear();
  if (!s.font || text.empty()) return result;
  thread_local std::vector<Line> lines;
  lines.clear();
  BreakLines(text, s, atlas, lines);
  const Metrics m = MetricsOf(*s.font, s.pixelSize, s.lineSpacing);
  const float height = m.lineHeight * (lines.size() - 1) + (m.ascent - m.descent);
  const int anchor = static_cast<int>(s.anchor);
  // Relies on TextAlign's values running row by row from the top, left to right: 5 is row 1,
  // column 2, the middle right.
  const int row = anchor / 3, column = anchor % 3;
  float top = s.boxSize.y;
  // Y points up from the box's bottom: a text 40 high in a box of 100 gets top 70 and spans 30 to
  // 70.
  if (row == 1) top = (s.boxSize.y + height) * 0.5f;
  if (row == 2) top = height;
  float baseline = std::round(top - m.ascent);
  for (const Line& line : lines) {
    float width = TrimmedWidth(text, line, s, atlas);
    size_t end = line.end;
    const bool cut = s.ellipsis && s.boxSize.x > 0 && width > s.boxSize.x;
    if (cut) end = CutToFit(text, line, s, atlas, width);
    result.extent.x = std::max(result.extent.x, width);
    float pen = 0;
    if (column == 1) pen = std::round((s.boxSize.x - width) * 0.5f);
    if (column == 2) pen = std::round(s.boxSize.x - width);
    auto place = [&](char32_t c) {
      const Glyph& g = atlas.Get(*s.font, c, s.pixelSize);
      result.anyMissingGlyph |= g.missing;
      // A glyph without a size, such as a space, only moves the pen.
      if (g.size.x > 0) {
        GlyphQuad q;
        // The glyph's offset runs down from the baseline to its top edge: offset -10 and height 12
        // reach from 2 below to 10 above. The v coordinates are swapped for the same reason.
        q.min = {pen + g.offset.x, baseline - (g.offset.y + g.size.y)};
        q.max = {pen + g.offset.x + g.size.x, baseline - g.offset.y};
        q.uvMin = {g.uvMin.x, g.uvMax.y};
        q.uvMax = {g.uvMax.x, g.uvMin.y};
        out.push_back(q);
      }
      pen += g.advance;
    };
    for (size_t pos = line.begin; pos < end;) place(utf8::Next(text, pos));
    if (cut) place(kEllipsis);
    baseline -= m.lineHeight;
  }
  result.extent.y = height;
  result.lines = static_cast<int>(lines.size());
  return result;
}

}  // namespace

float LineHeight(const Font& font, int pixelSize, float lineSpacing) {
  return MetricsOf(font, pixelSize, lineSpacing).lineHeight;
}

TextLayoutResult LayoutText(std::string_view text, const TextLayoutSettings& settings, std::vector<GlyphQuad>& out) {
  GlyphAtlas& atlas = GlyphAtlas::Shared();
  TextLayoutSettings fitted = settings;
  fitted.pixelSize = FitPixelSize(text, settings, atlas);
  // Taken after fitting, since a clear during the trials harms no quads.
  const uint64_t generation = atlas.generation();
  TextLayoutResult result = LayoutOnce(text, fitted, out);
  // The atlas was cleared half-way: the earlier glyphs moved, so lay out again.
  if (atlas.generation() != generation) result = LayoutOnce(text, fitted, out);
  result.pixelSize = fitted.pixelSize;
  return result;
}

int FittingPixelSize(std::string_view text, const TextLayoutSettings& settings) {
  return FitPixelSize(text, settings, GlyphAtlas::Shared());
}

}  // namespace engine::ui
