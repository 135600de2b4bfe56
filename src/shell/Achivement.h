#pragma once
#include "shell/TapPanel.h"

namespace moltarra {

// The title's achievements panel: two achievements, each dimmed with its progress mark
// once tapped, and the badge on the menu button counting those not yet looked at.
class Achivement : public TapPanel {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> heartNormal;
  engine::Ref<engine::SceneObject> heartDim;
  engine::Ref<engine::SceneObject> coinsNormal;
  engine::Ref<engine::SceneObject> conisDim;
  engine::Ref<engine::SceneObject> progress_02;
  engine::Ref<engine::SceneObject> progress_02_dim;
  engine::Ref<engine::SceneObject> progress_03;
  engine::Ref<engine::SceneObject> progress_03_dim;
  engine::Ref<engine::SceneObject> alramImageOut;

 protected:
  void Tapped(std::string_view name) override;
  void UpdateBadge() override;
};

}  // namespace moltarra
