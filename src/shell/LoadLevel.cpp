/*
 * Gives each menu jump its own operation without parameters, listed in Describe, and keeps no
 * state. Each one asks the SceneManager for a fixed scene name.
 */
#include "shell/LoadLevel.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/resources/SceneManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(LoadLevel);

void LoadLevel::Describe(engine::Fields& f) {
  f.Op("LoadPlay", &LoadLevel::LoadPlay)
      .Op("LoadStage", &LoadLevel::LoadStage)
      .Op("LoadTitle", &LoadLevel::LoadTitle)
      .Op("LoadEndpopup", &LoadLevel::LoadEndpopup)
      .Op("LoadAnimation", &LoadLevel::LoadAnimation);
}

void LoadLevel::LoadPlay() { engine::SceneManager::LoadScene("02_Play"); }

void LoadLevel::LoadStage() { engine::SceneManager::LoadScene("03_Stage"); }

void LoadLevel::LoadTitle() {
  // ButtonPause leaves the time scale at 0 while paused; setting it to 1 before the load keeps
  // that pause out of the title.
  engine::Time::Current().SetTimeScale(1);
  engine::SceneManager::LoadScene("01_Title");
}

void LoadLevel::LoadEndpopup() { engine::SceneManager::LoadScene("04_Endpopup"); }

void LoadLevel::LoadAnimation() { engine::SceneManager::LoadScene("05_Animation"); }

}  // namespace moltarra
