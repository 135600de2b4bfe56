/*
 * Keeps an on/off state and shows or hides a graphic object to match it. A click on an
 * interactable control goes through SetIsOn, which stores the state and updates the graphic before
 * listeners run.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace engine::ui {

MOLTARRA_COMPONENT(Toggle);

void Toggle::Describe(Fields& f) {
  f.Add("isOn", &Toggle::isOn)
      .Add("graphic", &Toggle::graphic)
      .Add("onValueChangedCalls", &Toggle::onValueChangedCalls);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
  if (isOn == on) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Fire(isOn);
  RunCalls(onValueChangedCalls);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::OnEnable() { ShowGraphic(); }

void Toggle::OnLateFrame() {
  UiControl::OnLateFrame();
  // isOn is a public field, so a direct write reaches the graphic here without notifying.
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (SceneObject* mark = graphic.Get(); mark && mark->activeOwn() != isOn) mark->SetActive(isOn);
}

}  // namespace engine::ui
