/*
 * Runs the pause popup through three operations listed in Describe. PopupOpen shows the popup,
 * starts the fade and schedules TimeStop, and PopupClose sets the time scale back to 1 and hides
 * it. The veil's sprite is cached once in OnCreate; without one the fades are skipped but time
 * still stops and starts.
 */
#include "shell/ButtonPause.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/Tween.h"

namespace moltarra {

MOLTARRA_COMPONENT(ButtonPause);

void ButtonPause::Describe(engine::Fields& f) {
  f.Add("popUp", &ButtonPause::popUp)
      .Add("fadeImage", &ButtonPause::fadeImage)
      .Op("PopupOpen", &ButtonPause::PopupOpen)
      .Op("PopupClose", &ButtonPause::PopupClose)
      .Op("TimeStop", &ButtonPause::TimeStop);
}

void ButtonPause::OnCreate() {
  if (fadeImage) _sprite = fadeImage->GetComponent<engine::ui::Sprite2D>();
}

void ButtonPause::PopupOpen() {
  if (popUp) popUp->SetActive(true);
  if (_sprite) engine::ui::Tween::Color(*_sprite, {1, 1, 1, 1}, kFadeSeconds);
  // Waits exactly the length of the fade before time stops.
  CallLater("TimeStop", kFadeSeconds);
}

void ButtonPause::TimeStop() { engine::Time::Current().SetTimeScale(0); }

void ButtonPause::PopupClose() {
  engine::Time::Current().SetTimeScale(1);
  if (popUp) popUp->SetActive(false);
  if (_sprite) engine::ui::Tween::Color(*_sprite, {0, 0, 0, 0}, kFadeSeconds);
}

}  // namespace moltarra
