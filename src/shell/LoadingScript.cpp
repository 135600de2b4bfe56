/*
 * Runs the whole loading screen as one coroutine started in OnStart. It sets the picture, starts
 * the background load and then checks it once a frame until it is done or has failed; only a
 * failure needs a further step here.
 */
#include "shell/LoadingScript.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/resources/SceneManager.h"
#include "platform/time/Coroutine.h"
#include "platform/ui/Sprite2D.h"

namespace moltarra {

MOLTARRA_COMPONENT(LoadingScript);

namespace {
constexpr const char* kTitleScene = "01_Title";
}

void LoadingScript::OnStart() { StartRoutine(LoadGame()); }

engine::Coroutine LoadingScript::LoadGame() {
  spdlog::info("Loading Start");
  // The picture is optional: without it, or without a sprite on it, loading goes on.
  engine::SceneObject* picture = engine::Find("loading");
  if (auto* sprite = picture ? picture->GetComponent<engine::ui::Sprite2D>() : nullptr) {
    sprite->SetSprite("loading_" + engine::Device::DeviceLanguage());
  }
  auto loading = engine::SceneManager::LoadSceneInBackground("Game");
  // Failure ends the wait too, and the check after the loop tells the two endings apart.
  while (!loading->isDone() && !loading->failed()) {
    co_await engine::NextFrame();
    spdlog::info("Loading progress: {}", loading->progress());
  }
  if (loading->failed()) {
    // Nothing to wait for: the player goes back to the title instead of a screen that never ends.
    spdlog::error("Loading failed; back to the title");
    engine::SceneManager::LoadScene(kTitleScene);
    co_return;
  }
  spdlog::info("Loading done");
}

}  // namespace moltarra
