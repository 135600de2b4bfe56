/*
 * Lays out a label's text in screen pixels and draws it in the node's units. UpdateLayout hands
 * the current fields to the cache; measuring and drawing both call it first, so a changed field
 * needs no extra call. The scale of the last layout is kept for measuring.
 */
#include "platform/ui/Label2D.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/UiBatch.h"

namespace engine::ui {

MOLTARRA_COMPONENT(Label2D);

void Label2D::Describe(Fields& f) {
  f.Add("text", &Label2D::text)
      .Add("font", &Label2D::font)
      .Add("fontSize", &Label2D::fontSize)
      .Add("alignment", &Label2D::alignment)
      .Add("lineSpacing", &Label2D::lineSpacing);
}

void Label2D::UpdateLayout(float pixelsPerUnit) {
  pixelsPerUnit_ = pixelsPerUnit;
  TextCache::Request request;
  request.text = &text;
  request.font = &font;
  // Rounded to whole pixels and at least 1: size 24 at 1.5 pixels per unit gives 36.
  request.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * pixelsPerUnit)));
  request.box = boxed() ? glm::vec2(width, height) * pixelsPerUnit : glm::vec2(0.0f);
  request.anchor = alignment;
  request.wrap = boxed();
  request.lineSpacing = lineSpacing;
  cache_.Update(request);
}

glm::vec2 Label2D::naturalSize() {
  UpdateLayout(pixelsPerUnit_);
  return cache_.result().extent / pixelsPerUnit_;
}

UiRect Label2D::localRect() {
  if (boxed()) return Widget2D::localRect();
  // A free label's text is placed around the node by its alignment.
  const int anchor = static_cast<int>(alignment);
  // Column and row of the anchor become fractions: value 0 gives (0, 1), so a 100 by 20 text spans
  // (0, -20) to (100, 0).
  const glm::vec2 placement{(anchor % 3) * 0.5f, 1.0f - (anchor / 3) * 0.5f};
  const glm::vec2 s = size();
  return {-placement * s, (1.0f - placement) * s};
}

void Label2D::Emit(UiBatch& batch, const glm::mat4& toScreen, float alpha, float pixelsPerUnit) {
  UpdateLayout(pixelsPerUnit);
  if (cache_.glyphs().empty()) return;
  // A boxed label lays out in its rectangle; a free one around the node itself.
  const glm::vec2 origin = boxed() ? localRect().min : glm::vec2(0.0f);
  // Read from the right: glyph pixels shrink to units first, then move to the origin, which is
  // already in units.
  glm::mat4 fromPixels = glm::translate(toScreen, glm::vec3(origin, 0));
  fromPixels = glm::scale(fromPixels, glm::vec3(1.0f / pixelsPerUnit));
  EmitGlyphs(batch, fromPixels, cache_.glyphs(), drawColor(alpha));
}

}  // namespace engine::ui
