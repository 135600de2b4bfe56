#pragma once
#include "platform/core/Component.h"
#include "platform/ui/UiTypes.h"

namespace engine::ui {

// A toolkit slider: a value from 0 to 1 shown as a bar. The foreground object's sprite
// is filled to the value (the sprite on this object when no foreground is set).
class Slider2D : public Component {
 public:
  float value = 1.0f;
  Ref<SceneObject> foreground;
  UiEvent<float> onValueChanged;

  static void Describe(Fields& f);

  void SetValue(float v);
  void OnEnable() override { UpdateBar(); }
  void OnLateFrame() override { UpdateBar(); }

 private:
  void UpdateBar();
};

}  // namespace engine::ui
