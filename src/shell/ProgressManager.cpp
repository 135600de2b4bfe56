#include "shell/ProgressManager.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Slider2D.h"
#include "platform/ui/Tween.h"

namespace moltarra {

MOLTARRA_COMPONENT(ProgressManager);

namespace {

constexpr float kBottom = 0.01f;

engine::ui::Slider2D* SliderOf(const engine::Ref<engine::SceneObject>& bar) {
  return bar ? bar->GetComponent<engine::ui::Slider2D>() : nullptr;
}

}  // namespace

void ProgressManager::Describe(engine::Fields& f) {
  f.Add("greenBar", &ProgressManager::greenBar)
      .Add("yellowBar", &ProgressManager::yellowBar)
      .Add("redBar", &ProgressManager::redBar)
      .Add("orangeBar", &ProgressManager::orangeBar)
      .Add("loadingBar", &ProgressManager::loadingBar);
}

void ProgressManager::OnCreate() {
  greenbarTimer = SliderOf(greenBar);
  yellowbarTimer = SliderOf(yellowBar);
  redbarTimer = SliderOf(redBar);
  orangebarTimer = SliderOf(orangeBar);
  loadingbarTimer = SliderOf(loadingBar);
}

void ProgressManager::OnFrame() {
  using engine::ui::Ease;
  Sweep(greenbarTimer.Get(), 1.2f, Ease::InOutCubic);
  Sweep(yellowbarTimer.Get(), 1.5f, Ease::InOutCubic);
  Sweep(redbarTimer.Get(), 1.7f, Ease::InOutCubic);
  Sweep(orangebarTimer.Get(), 1.3f, Ease::InOutCubic);
  Sweep(loadingbarTimer.Get(), 3.0f, Ease::Default);
}

// A bar at the bottom starts up, a bar at the top starts down; one on its way goes on.
// A new tween asked for while one with the same end is running lets that one go on.
void ProgressManager::Sweep(engine::ui::Slider2D* bar, float seconds, engine::ui::Ease ease) {
  if (!bar) return;
  if (bar->value <= kBottom) {
    engine::ui::Tween::Value(*bar, 1, seconds, ease);
  } else if (bar->value == 1) {
    engine::ui::Tween::Value(*bar, kBottom, seconds, ease);
  }
}

}  // namespace moltarra
