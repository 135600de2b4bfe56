#pragma once

namespace engine::ui {

// Easing curves for tweens: progress 0..1 in, eased progress out (0 at 0, 1 at 1;
// elastic and back curves overshoot in between). Default is a quadratic ease-out.
enum class Ease {
  Default,
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InElastic,
  OutElastic,
  OutBack
};

float Evaluate(Ease ease, float t);

}  // namespace engine::ui
