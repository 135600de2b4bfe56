/*
 * Starts both scale tweens once in OnStart and turns the effect in OnFrame; an object that is not
 * set is skipped.
 */
#include "shell/FxParticle.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/ui/Tween.h"

namespace moltarra {

MOLTARRA_COMPONENT(FxParticle);

void FxParticle::Describe(engine::Fields& f) {
  f.Add("endPopup", &FxParticle::endPopup).Add("fxEffect", &FxParticle::fxEffect);
}

void FxParticle::OnStart() {
  if (fxEffect) engine::ui::Tween::Scale(*fxEffect, {1, 1, 1}, kEffectGrowSeconds);
  if (endPopup) engine::ui::Tween::Scale(*endPopup, {1, 1, 1}, kPopupGrowSeconds, engine::ui::Ease::OutBack);
}

void FxParticle::OnFrame() {
  // Frame time keeps the speed independent of the frame rate: 0.02 s at 50 gives -1 degree.
  if (fxEffect) fxEffect->node().Rotate({0, 0, -engine::Time::Current().frameTime() * fxSpeed});
}

}  // namespace moltarra
