/*
 * Tracks whether a control is pressed and shows its state as a tint. The pointer handlers and
 * OnDisable set the flag and apply the colour at once. OnLateFrame applies it again, which picks
 * up fields that were written directly.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/SceneObject.h"

namespace engine::ui {

void Selectable::DescribeSelectable(Fields& f) {
  f.Add("interactable", &Selectable::interactable)
      .Add("targetGraphic", &Selectable::targetGraphic)
      .Add("normalColor", &Selectable::normalColor)
      .Add("pressedColor", &Selectable::pressedColor)
      .Add("disabledColor", &Selectable::disabledColor);
}

void Selectable::OnPointerDown(const PointerEvent&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyTint();
}

void Selectable::OnPointerUp(const PointerEvent&) {
  // There is no interactable check here, so a control switched off during a press still lets go of
  // it.
  pressed_ = false;
  ApplyTint();
}

void Selectable::OnDisable() {
  pressed_ = false;
  ApplyTint();
}

void Selectable::OnLateFrame() { ApplyTint(); }

void Selectable::ApplyTint() {
  SceneObject* target = targetGraphic ? targetGraphic.Get() : &object();
  const glm::vec4 tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
  for (const auto& component : target->components()) {
    if (auto* tintable = dynamic_cast<Tintable*>(component.get())) {
      tintable->SetTint(tint);
      return;
    }
  }
}

}  // namespace engine::ui
