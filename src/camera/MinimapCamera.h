#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine::ui {
class UiPlacement;
}

namespace moltarra {

// The race screen's minimap: a top-down camera over the player's vehicle, turned with
// its heading so the road ahead is up, drawn into the rectangle of a HUD frame.
class MinimapCamera : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> target;     // found by the tag "Player" when empty
  engine::Ref<engine::ui::UiPlacement> frame;  // the HUD element the map fills
  float height = 150;                          // above the vehicle
  bool followHeading = true;

  void OnLateFrame() override;

 private:
  void FitToFrame();
};

}  // namespace moltarra
