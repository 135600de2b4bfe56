/*
 * Plays the button sound if there is a sound manager, then asks for the scene named in sceneName,
 * a registered field, so the same component can serve buttons with different targets.
 */
#include "garage/SceneButton.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/resources/SceneManager.h"
#include "race/SoundManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(SceneButton);

void SceneButton::Describe(engine::Fields& f) {
  f.Add("sceneName", &SceneButton::sceneName).Op("OnClick", &SceneButton::OnClick);
}

void SceneButton::OnClick() {
  spdlog::info("Going to scene \"{}\"", sceneName);
  if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound("Button", true);
  engine::SceneManager::LoadScene(sceneName);
}

}  // namespace moltarra
