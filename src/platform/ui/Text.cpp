#include "platform/ui/Text.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/ComponentRegistry.h"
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
      .Add("lineSpacing", &Text::lineSpacing);
}

void Text::UpdateLayout(const UiRect& rect, float pixelsPerUnit) {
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
  cache_.Update(request);
}

void Text::Emit(UiBatch& batch, const glm::mat4& toScreen, const UiRect& rect, float pixelsPerUnit) {
  UpdateLayout(rect, pixelsPerUnit);
  if (glyphs().empty()) return;
  glm::mat4 fromPixels = glm::translate(toScreen, glm::vec3(rect.min, 0));
  fromPixels = glm::scale(fromPixels, glm::vec3(1.0f / pixelsPerUnit));
  EmitGlyphs(batch, fromPixels, glyphs(), drawColor());
}

}  // namespace engine::ui
