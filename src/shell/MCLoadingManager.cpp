/*
 * Drives the splash with two timers and a coroutine. OnStart opens the logo panel and schedules
 * ShowText and FadeOut, and FadeOut starts GoNextScene, which waits, shows the loading object and
 * polls the load each frame. A missing reference skips its own step without holding up the rest.
 */
#include "shell/MCLoadingManager.h"

#include "platform/animation/Animator.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/resources/SceneManager.h"
#include "platform/time/Coroutine.h"

namespace moltarra {

MOLTARRA_COMPONENT(MCLoadingManager);

void MCLoadingManager::Describe(engine::Fields& f) {
  f.Add("logoAnimator", &MCLoadingManager::logoAnimator)
      .Add("textObject", &MCLoadingManager::textObject)
      .Add("loadingAnim", &MCLoadingManager::loadingAnim)
      .Op("ShowText", &MCLoadingManager::ShowText)
      .Op("FadeOut", &MCLoadingManager::FadeOut);
}

void MCLoadingManager::OnStart() {
  if (logoAnimator) logoAnimator->Play(panelFadeIn);
  // Both delays count from this moment, so the caption has 2.3 s before the fade-out starts.
  CallLater("ShowText", kCaptionAt);
  CallLater("FadeOut", kFadeOutAt);
}

void MCLoadingManager::ShowText() {
  if (textObject) textObject->SetActive(true);
}

void MCLoadingManager::FadeOut() {
  if (logoAnimator) logoAnimator->Play(panelFadeOut);
  StartRoutine(GoNextScene(kLoadDelay));
}

engine::Coroutine MCLoadingManager::GoNextScene(float delayTime) {
  co_await engine::Wait(delayTime);
  if (loadingAnim) loadingAnim->SetActive(true);
  auto loading = engine::SceneManager::LoadSceneInBackground(nextScene);
  while (!loading->isDone() && !loading->failed()) co_await engine::NextFrame();
}

}  // namespace moltarra
