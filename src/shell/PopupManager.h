#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine::ui {
class Sprite2D;
}

namespace moltarra {

// A popup that springs open over a fading veil and snaps shut. The veil is the sprite on
// the popup's container, which also catches the taps meant for what lies under it.
class PopupManager : public engine::Component {
 public:
  static constexpr float kFadeSeconds = 0.2f;
  static constexpr float kCloseSeconds = 0.01f;

  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> popUp;
  engine::Ref<engine::SceneObject> containBox;

  void OnCreate() override;

  void PopupOpen();
  void PopupClose();

 private:
  engine::Ref<engine::ui::Sprite2D> _sprite;
};

}  // namespace moltarra
