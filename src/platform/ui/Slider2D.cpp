/*
 * Shows a value as the filled share of a sprite, refreshed at enabling, on change and in each late
 * frame.
 */
#include "platform/ui/Slider2D.h"

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Sprite2D.h"

namespace engine::ui {

MOLTARRA_COMPONENT(Slider2D);

void Slider2D::Describe(Fields& f) { f.Add("value", &Slider2D::value).Add("foreground", &Slider2D::foreground); }

void Slider2D::SetValue(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  // Compared after clamping, so setting 1.4 on a full bar fires nothing.
  if (v == value) return;
  value = v;
  UpdateBar();
  onValueChanged.Fire(value);
}

void Slider2D::UpdateBar() {
  SceneObject* bar = foreground ? foreground.Get() : &object();
  auto* sprite = bar->GetComponent<Sprite2D>();
  if (!sprite) return;
  sprite->imageType = ImageType::Filled;
  // Clamped again because value can be written without SetValue.
  sprite->fillAmount = std::clamp(value, 0.0f, 1.0f);
}

}  // namespace engine::ui
