/*
 * Tests a point in node units against a rectangle chosen anew on each call, so a resized widget is
 * followed.
 */
#include "platform/ui/BoxCollider2D.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Widget2D.h"

namespace engine::ui {

MOLTARRA_COMPONENT(BoxCollider2D);

void BoxCollider2D::Describe(Fields& f) {
  DescribeCollider(f);
  f.Add("size", &BoxCollider2D::size);
}

bool BoxCollider2D::ContainsLocal(glm::vec2 local) const {
  UiRect box;
  // Both sides must be positive; a size of 10x0 also falls through to the widget.
  if (size.x > 0 && size.y > 0) {
    box = {offset - size * 0.5f, offset + size * 0.5f};
  } else if (auto* widget = GetComponent<Widget2D>()) {
    box = widget->localRect();
    box.min += offset;
    box.max += offset;
  } else {
    box = {offset - glm::vec2(0.5f), offset + glm::vec2(0.5f)};
  }
  return box.Contains(local);
}

}  // namespace engine::ui
