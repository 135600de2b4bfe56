/*
 * Turns a label's fields into a layout request in screen pixels and draws the resulting glyphs on
 * its canvas. Emit refreshes the layout through the cache, then maps the pixel quads back to
 * canvas units. FittingPixelSize answers apart from that, with a result cache of its own, so a
 * group limit can be found and set before Emit.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiBatch.h"

namespace engine::ui {

MOLTARRA_COMPONENT(Text);

void Text::Describe(Fields& f) {
  f.Add("text", &Text::text)
      .Add("font", &Text::font)
      .Add("fontSize", &Text::fontSize)
      .Add("alignment", &Text::alignment)
      .Add("wrap", &Text::wrap)
      .Add("ellipsis", &Text::ellipsis)
      .Add("smallestFontSize", &Text::smallestFontSize)
      .Add("sizeGroup", &Text::sizeGroup)
      .Add("lineSpacing", &Text::lineSpacing);
}

// The request points at this label's own strings and copies neither. Sizes are rounded to whole
// pixels, at least 1: fontSize 14 at scale 1.5 gives 21.
TextCache::Request Text::RequestFor(const UiRect& rect, float pixelsPerUnit) const {
  TextCache::Request request;
  request.text = &text;
  request.font = &font;
  request.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * pixelsPerUnit)));
  if (smallestFontSize > 0) {
    request.smallestPixelSize = std::max(1, static_cast<int>(std::lround(smallestFontSize * pixelsPerUnit)));
  }
  request.box = rect.size() * pixelsPerUnit;
  request.anchor = alignment;
  request.wrap = wrap;
  request.ellipsis = ellipsis;
  request.lineSpacing = lineSpacing;
  return request;
}

void Text::UpdateLayout(const UiRect& rect, float pixelsPerUnit) {
  TextCache::Request request = RequestFor(rect, pixelsPerUnit);
  // The limit can only lower the size.
  if (pixelLimit_ > 0) request.pixelSize = std::min(request.pixelSize, pixelLimit_);
  cache_.Update(request);
}

int Text::FittingPixelSize(const UiRect& rect, float pixelsPerUnit) {
  const TextCache::Request request = RequestFor(rect, pixelsPerUnit);
  // Alignment, ellipsis and line spacing are not compared, as they do not change line widths.
  // pixelLimit_ is left out so that an earlier limit does not feed into the next one.
  if (fit_.pixels == request.pixelSize && fit_.smallest == request.smallestPixelSize && fit_.box == request.box &&
      fit_.wrap == request.wrap && fit_.font == font && fit_.text == text) {
    return fit_.fitted;
  }
  TextLayoutSettings settings;
  settings.font = FontLibrary::Get().Find(font);
  settings.pixelSize = request.pixelSize;
  settings.smallestPixelSize = request.smallestPixelSize;
  settings.boxSize = request.box;
  settings.wrap = request.wrap;
  settings.lineSpacing = request.lineSpacing;
  // Values follow the order of Fit's fields. The call is qualified because the plain name means
  // the member here.
  fit_ = Fit{text,
             font,
             request.pixelSize,
             request.smallestPixelSize,
             request.box,
             request.wrap,
             engine::ui::FittingPixelSize(text, settings)};
  return fit_.fitted;
}

void Text::Emit(UiBatch& batch, const glm::mat4& toScreen, const UiRect& rect, float pixelsPerUnit) {
  UpdateLayout(rect, pixelsPerUnit);
  if (glyphs().empty()) return;
  // Glyph quads start at the box's bottom-left corner, hence the move to rect.min before scaling.
  glm::mat4 fromPixels = glm::translate(toScreen, glm::vec3(rect.min, 0));
  fromPixels = glm::scale(fromPixels, glm::vec3(1.0f / pixelsPerUnit));
  EmitGlyphs(batch, fromPixels, glyphs(), drawColor());
}

}  // namespace engine::ui
