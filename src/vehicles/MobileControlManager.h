#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class PlayerControl;

// Shows the touch-steering or the tilt panel of the HUD by the stored control type
// and tells the player's input which steering to use.
class MobileControlManager : public engine::Component {
 public:
  static engine::Ref<MobileControlManager> instance;
  static MobileControlManager* Instance() { return instance.Get(); }
  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> touchPanel;
  engine::Ref<engine::SceneObject> tiltPanel;

  void OnCreate() override;
  void OnDestroy() override;
  void UpdateControls(PlayerControl* control);
};

}  // namespace moltarra
