/*
 * Describes the fields graphics share, and on creation adds a RectTransform to an object that has
 * none.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/RectTransform.h"

namespace engine::ui {

void Graphic::DescribeGraphic(Fields& f) {
  f.Add("color", &Graphic::color).Add("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::OnCreate() {
  if (!GetComponent<RectTransform>()) object().AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() { return GetComponent<RectTransform>(); }

}  // namespace engine::ui
