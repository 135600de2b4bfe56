/*
 * Works out a widget's rectangle, taking a width or height that is not positive from the natural
 * size.
 */
#include "platform/ui/Widget2D.h"

#include "platform/core/ComponentRegistry.h"

namespace engine::ui {

MOLTARRA_COMPONENT_BASE(Widget2D);

void Widget2D::Describe(Fields& f) {
  f.Add("color", &Widget2D::color)
      .Add("width", &Widget2D::width)
      .Add("height", &Widget2D::height)
      .Add("pivot", &Widget2D::pivot)
      .Add("depth", &Widget2D::depth);
}

glm::vec2 Widget2D::size() {
  glm::vec2 natural{0, 0};
  if (width <= 0 || height <= 0) natural = naturalSize();
  return {width > 0 ? width : natural.x, height > 0 ? height : natural.y};
}

UiRect Widget2D::localRect() {
  const glm::vec2 s = size();
  // The pivot lands on the node's origin: 100 x 40 with pivot (0.5, 0) spans (-50, 0) to (50, 40).
  return {-pivot * s, (1.0f - pivot) * s};
}

}  // namespace engine::ui
