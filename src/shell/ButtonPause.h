#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine::ui {
class Sprite2D;
}

namespace moltarra {

// A self-contained pause popup: opening it fades the veil in and stops game time once
// the fade is over; closing it starts time again and fades the veil out.
class ButtonPause : public engine::Component {
 public:
  static constexpr float kFadeSeconds = 0.2f;

  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> popUp;
  engine::Ref<engine::SceneObject> fadeImage;

  void OnCreate() override;

  void PopupOpen();
  void PopupClose();
  void TimeStop();

 private:
  engine::Ref<engine::ui::Sprite2D> _sprite;
};

}  // namespace moltarra
