#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/ui/UiTypes.h"

namespace moltarra {

// An on-screen race button: a finger held on it ramps its value up to 1, letting go
// ramps it back to 0.
class RaceButton : public engine::Component, public engine::ui::PointerHandler {
 public:
  static void Describe(engine::Fields& f);

  float inputValue = 0;
  float inputSensitivity = 1.5f;
  bool buttonPressed = false;

  void OnFrame() override;
  void OnPointerDown(const engine::ui::PointerEvent& event) override;
  void OnPointerUp(const engine::ui::PointerEvent& event) override;
};

}  // namespace moltarra
