#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/UiTypes.h"

namespace engine::ui {

// Base of the widgets the player presses (buttons, toggles, sliders, input fields). It
// tints its target graphic (the widget on its own object unless set) while pressed or
// not interactable; a widget that is not interactable ignores the pointer.
class UiControl : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Ref<SceneObject> tintTarget;
  glm::vec4 normalColor{1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  static void Describe(Fields& f);
  static void DescribeSelectable(Fields& f) { Describe(f); }  // older name; the registry adds these by itself

  bool IsInteractable() const { return interactable && isLive(); }
  bool pressed() const { return pressed_; }

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void OnDisable() override;
  void OnLateFrame() override;

 protected:
  void ApplyTint();

 private:
  bool pressed_ = false;
};

}  // namespace engine::ui
