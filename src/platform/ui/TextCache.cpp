/*
 * Compares a request with the inputs of the last layout and runs LayoutText only when they differ
 * or the shared glyph atlas has a new generation, since the kept quads hold positions in that
 * atlas.
 */
#include "platform/ui/TextCache.h"

#include "platform/ui/Font.h"
#include "platform/ui/GlyphAtlas.h"

namespace engine::ui {

bool TextCache::Update(const Request& r) {
  const uint64_t generation = GlyphAtlas::Shared().generation();
  if (!font_ || fontName_ != *r.font) {
    fontName_ = *r.font;
    font_ = FontLibrary::Get().Find(fontName_);
    // The comparison below does not look at the font, so a change of font is marked by resetting
    // the generation.
    generation_ = 0;
  }
  if (generation_ == generation && pixels_ == r.pixelSize && smallestPixels_ == r.smallestPixelSize && box_ == r.box &&
      anchor_ == r.anchor && wrap_ == r.wrap && ellipsis_ == r.ellipsis && spacing_ == r.lineSpacing &&
      text_ == *r.text) {
    return false;
  }
  TextLayoutSettings settings;
  settings.font = font_;
  settings.pixelSize = r.pixelSize;
  settings.smallestPixelSize = r.smallestPixelSize;
  settings.boxSize = r.box;
  settings.wrap = r.wrap;
  settings.ellipsis = r.ellipsis;
  settings.anchor = r.anchor;
  settings.lineSpacing = r.lineSpacing;
  result_ = LayoutText(*r.text, settings, glyphs_);
  text_ = *r.text;
  pixels_ = r.pixelSize;
  smallestPixels_ = r.smallestPixelSize;
  box_ = r.box;
  anchor_ = r.anchor;
  wrap_ = r.wrap;
  ellipsis_ = r.ellipsis;
  spacing_ = r.lineSpacing;
  // Read again, because the layout itself may have cleared the atlas.
  generation_ = GlyphAtlas::Shared().generation();
  ++layoutCount_;
  return true;
}

}  // namespace engine::ui
