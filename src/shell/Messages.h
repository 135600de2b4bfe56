#pragma once
#include "shell/TapPanel.h"

namespace moltarra {

// The title's messages panel: two messages, each dimmed once tapped, with the count
// inside the panel and the badge on the menu button showing how many are unread.
class Messages : public TapPanel {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> heartDim;
  engine::Ref<engine::SceneObject> conisDim;
  engine::Ref<engine::SceneObject> heartNormal;
  engine::Ref<engine::SceneObject> coinsNormal;
  engine::Ref<engine::SceneObject> list01Dim;
  engine::Ref<engine::SceneObject> list01Normal;
  engine::Ref<engine::SceneObject> list02Dim;
  engine::Ref<engine::SceneObject> list02Normal;
  engine::Ref<engine::SceneObject> alramImageIn;
  engine::Ref<engine::SceneObject> alramImageOut;

 protected:
  void Tapped(std::string_view name) override;
  void UpdateBadge() override;
};

}  // namespace moltarra
