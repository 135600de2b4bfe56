#pragma once
#include <vector>

#include "platform/ui/UiControl.h"

namespace engine::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue that the player drags. The fill object's
// rectangle is stretched from the start to the value, the handle object sits at it.
class Slider : public UiControl {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<SceneObject> fillRect;
  Ref<SceneObject> handleRect;
  UiEvent<float> onValueChanged;

  static void Describe(Fields& f);

  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerDrag(const PointerEvent& event) override;
  void OnLateFrame() override;

 private:
  float Constrain(float v) const;
  void ValueFromPointer(glm::vec2 screen);
  void UpdateVisuals();
};

}  // namespace engine::ui

MOLTARRA_ENUM_NAMES(engine::ui::SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");
