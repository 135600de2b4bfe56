/*
 * Opens and closes a popup by running two tweens side by side, one on the colour of the
 * container's sprite and one on the popup's scale. Whatever is unbound is skipped.
 */
#include "shell/PopupManager.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/Tween.h"

namespace moltarra {

MOLTARRA_COMPONENT(PopupManager);

void PopupManager::Describe(engine::Fields& f) {
  f.Add("popUp", &PopupManager::popUp)
      .Add("containBox", &PopupManager::containBox)
      .Op("PopupOpen", &PopupManager::PopupOpen)
      .Op("PopupClose", &PopupManager::PopupClose);
}

void PopupManager::OnCreate() {
  // Looked up once; if the container is unbound or has no sprite, _sprite stays null and both
  // methods leave out the colour tween.
  if (containBox) _sprite = containBox->GetComponent<engine::ui::Sprite2D>();
}

void PopupManager::PopupOpen() {
  // Activated before the tweens start, so that the fade and the growth can be seen.
  if (containBox) containBox->SetActive(true);
  if (_sprite) engine::ui::Tween::Color(*_sprite, {1, 1, 1, 1}, kFadeSeconds);
  if (popUp) engine::ui::Tween::Scale(*popUp, {1, 1, 1}, kFadeSeconds, engine::ui::Ease::InElastic);
}

void PopupManager::PopupClose() {
  if (_sprite) engine::ui::Tween::Color(*_sprite, {0, 0, 0, 0}, kFadeSeconds);
  if (popUp) engine::ui::Tween::Scale(*popUp, {0, 0, 0}, kCloseSeconds, engine::ui::Ease::Linear);
  if (containBox) containBox->SetActive(false);
}

}  // namespace moltarra
