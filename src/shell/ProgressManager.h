/*
 * Keeps five sliders moving with no timer or direction flag of its own: on each frame Sweep reads
 * a bar's value and asks for a new tween only at either end. OnCreate has to fill the slider
 * references from the bound bars first.
 */
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/ui/Easing.h"

namespace engine::ui {
class Slider2D;
}

namespace moltarra {

// Five decorative bars that sweep up and down for ever, each at its own pace.
class ProgressManager : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> greenBar;
  engine::Ref<engine::SceneObject> yellowBar;
  engine::Ref<engine::SceneObject> redBar;
  engine::Ref<engine::SceneObject> orangeBar;
  engine::Ref<engine::SceneObject> loadingBar;

  void OnCreate() override;
  void OnFrame() override;

 private:
  static void Sweep(engine::ui::Slider2D* bar, float seconds, engine::ui::Ease ease);

  // These hold sliders, not timers; one stays null, and is skipped by Sweep, if its bar is unbound
  // or has no slider.
  engine::Ref<engine::ui::Slider2D> greenbarTimer;
  engine::Ref<engine::ui::Slider2D> yellowbarTimer;
  engine::Ref<engine::ui::Slider2D> redbarTimer;
  engine::Ref<engine::ui::Slider2D> orangebarTimer;
  engine::Ref<engine::ui::Slider2D> loadingbarTimer;
};

}  // namespace moltarra
