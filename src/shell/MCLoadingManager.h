#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine {
class Animator;
class Coroutine;
}  // namespace engine

namespace moltarra {

// The start-up splash: the logo panel fades in, the caption comes up, the logo fades out,
// and the game scene loads in the background behind the loading animation.
// From the splash's start: 0 s logo in, 0.5 s caption, 2.8 s logo out, 3.0 s loading.
class MCLoadingManager : public engine::Component {
 public:
  static constexpr float kCaptionAt = 0.5f;
  static constexpr float kFadeOutAt = 2.8f;
  static constexpr float kLoadDelay = 0.2f;

  static void Describe(engine::Fields& f);

  engine::Ref<engine::Animator> logoAnimator;
  engine::Ref<engine::SceneObject> textObject;
  engine::Ref<engine::SceneObject> loadingAnim;

  void OnStart() override;

  void ShowText();
  void FadeOut();
  engine::Coroutine GoNextScene(float delayTime);

 private:
  std::string panelFadeIn = "Panel Open";
  std::string panelFadeOut = "Panel Close";
  std::string nextScene = "Game";
};

}  // namespace moltarra
