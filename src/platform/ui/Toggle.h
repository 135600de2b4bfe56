#pragma once
#include <vector>

#include "platform/ui/UiControl.h"

namespace engine::ui {

// An on/off switch: a click flips isOn; the graphic object (a check mark) is shown while
// on. Listeners hear every change.
class Toggle : public UiControl {
 public:
  bool isOn = true;
  Ref<SceneObject> graphic;
  UiEvent<bool> onValueChanged;
  std::vector<UiCall> onValueChangedCalls;

  static void Describe(Fields& f);

  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick(const PointerEvent& event) override;
  void OnEnable() override;
  void OnLateFrame() override;

 private:
  void ShowGraphic();
};

}  // namespace engine::ui
