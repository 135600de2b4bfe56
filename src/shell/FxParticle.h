#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// The result card's entrance: the card springs up to full size and the win effect grows
// behind it, turning clockwise for as long as it is shown.
class FxParticle : public engine::Component {
 public:
  static constexpr float kEffectGrowSeconds = 3.0f;
  static constexpr float kPopupGrowSeconds = 0.4f;

  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> endPopup;
  engine::Ref<engine::SceneObject> fxEffect;

  void OnStart() override;
  void OnFrame() override;

 private:
  float fxSpeed = 50;  // degrees a second
};

}  // namespace moltarra
