/*
 * Turns pointer positions into a value and the value into anchors of the fill and handle. A press
 * or drag runs through ValueFromPointer, SetNormalizedValue and SetValue, which constrains the
 * value, moves the visuals and then fires the event. UpdateVisuals also runs in each late frame,
 * so a value written straight to the field shows too.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiPlacement.h"

namespace engine::ui {

MOLTARRA_COMPONENT(Slider);

void Slider::Describe(Fields& f) {
  f.Add("minValue", &Slider::minValue)
      .Add("maxValue", &Slider::maxValue)
      .Add("value", &Slider::value)
      .Add("wholeNumbers", &Slider::wholeNumbers)
      .Add("direction", &Slider::direction)
      .Add("fillRect", &Slider::fillRect)
      .Add("handleRect", &Slider::handleRect);
}

float Slider::Constrain(float v) const {
  // The limits may be given in reverse, but std::clamp needs the lower one first.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
  value = Constrain(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  const float before = value;
  SetValueWithoutNotify(v);
  // Compares the constrained value: with whole numbers, going from 2 to 2.3 rounds back to 2 and
  // fires nothing.
  if (value != before) onValueChanged.Fire(value);
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero below. Reversed limits work: from 10 to 0, a value of 2.5
  // gives -7.5 / -10 = 0.75.
  if (maxValue == minValue) return 0.0f;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

void Slider::OnPointerDown(const PointerEvent& event) {
  UiControl::OnPointerDown(event);
  if (IsInteractable()) ValueFromPointer(event.position);
}

void Slider::OnPointerDrag(const PointerEvent& event) {
  if (IsInteractable()) ValueFromPointer(event.position);
}

void Slider::ValueFromPointer(glm::vec2 screen) {
  auto* canvas = object().FindInParents<Canvas>();
  auto* element = GetComponent<UiPlacement>();
  if (!canvas || !element) return;
  const glm::vec2 local = canvas->ScreenToLocal(*element, screen);
  const UiRect& rect = element->rect();
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  const float extent = rect.size()[axis];
  if (extent <= 0) return;
  // A pointer beyond the ends counts as the end. With min -100 and extent 200, a local 50 gives
  // 0.75, or 0.25 when the direction is reversed.
  float t = std::clamp((local[axis] - rect.min[axis]) / extent, 0.0f, 1.0f);
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1.0f - t;
  SetNormalizedValue(t);
}

void Slider::OnLateFrame() {
  UiControl::OnLateFrame();
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (SceneObject* fill = fillRect.Get()) {
    if (auto* rect = fill->GetComponent<UiPlacement>()) {
      // Reversed sliders fill from the far end: t = 0.25 spans 0.75 to 1, with the handle at 0.75.
      // The other axis keeps its anchors.
      rect->anchorMin[axis] = reversed ? 1.0f - t : 0.0f;
      rect->anchorMax[axis] = reversed ? 1.0f : t;
    }
  }
  if (SceneObject* handle = handleRect.Get()) {
    if (auto* rect = handle->GetComponent<UiPlacement>()) {
      rect->anchorMin[axis] = rect->anchorMax[axis] = reversed ? 1.0f - t : t;
    }
  }
}

}  // namespace engine::ui
