/*
 * Tracks whether a control is pressed and shows that as a tint on a graphic. A press counts only
 * while the control is interactable, but release and disabling always clear it, so it cannot stay
 * stuck. Each late frame applies the tint again while the engine is watched, which picks up
 * changes to the public fields.
 */
#include "platform/ui/UiControl.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"

#include "platform/core/SceneObject.h"

namespace engine::ui {

MOLTARRA_COMPONENT_BASE(UiControl);

void UiControl::Describe(Fields& f) {
  f.Add("interactable", &UiControl::interactable)
      .Add("tintTarget", &UiControl::tintTarget)
      .Add("normalColor", &UiControl::normalColor)
      .Add("pressedColor", &UiControl::pressedColor)
      .Add("disabledColor", &UiControl::disabledColor);
}

void UiControl::OnPointerDown(const PointerEvent&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyTint();
}

void UiControl::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  ApplyTint();
}

void UiControl::OnDisable() {
  pressed_ = false;
  ApplyTint();
}

// The tint only shows; a control nobody watches keeps the one it has.
void UiControl::OnLateFrame() {
  if (Engine::Current().watched()) ApplyTint();
}

void UiControl::ApplyTint() {
  SceneObject* target = tintTarget ? tintTarget.Get() : &object();
  // Not interactable wins over pressed, and only the first Tintable component receives the colour.
  const glm::vec4 tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
  for (const auto& component : target->components()) {
    if (auto* tintable = dynamic_cast<Tintable*>(component.get())) {
      tintable->SetTint(tint);
      return;
    }
  }
}

}  // namespace engine::ui
