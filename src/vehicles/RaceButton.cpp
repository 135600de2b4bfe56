/*
 * Pointer events just set or clear a flag; the value itself moves once a frame, at a steady rate
 * towards 1 or 0.
 */
#include "vehicles/RaceButton.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/math/Numbers.h"
#include "platform/time/Time.h"

namespace moltarra {

MOLTARRA_COMPONENT(RaceButton);

void RaceButton::Describe(engine::Fields& f) {
  f.Add("inputValue", &RaceButton::inputValue)
      .Add("inputSensitivity", &RaceButton::inputSensitivity)
      .Add("buttonPressed", &RaceButton::buttonPressed);
}

void RaceButton::OnFrame() {
  float change = inputSensitivity * engine::Time::Current().frameTime();
  // At the default sensitivity of 1.5 a 0.02 s frame moves the value by 0.03, so full travel takes
  // about 0.67 s.
  inputValue = engine::math::Saturate(buttonPressed ? inputValue + change : inputValue - change);
}

void RaceButton::OnPointerDown(const engine::ui::PointerEvent&) { buttonPressed = true; }

void RaceButton::OnPointerUp(const engine::ui::PointerEvent&) { buttonPressed = false; }

}  // namespace moltarra
