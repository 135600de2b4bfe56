#pragma once
#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine::ui {
class Alpha2D;
}

namespace moltarra {

// What the title's tap-driven panels share: a panel that fades in over its scrolling
// content when its menu button is tapped and fades out when its back button is, the
// title layer fading the other way, and a badge counting the items not yet looked at.
// Every frame with a press, the tapped 2D object's name picks the action.
class TapPanel : public engine::Component {
 public:
  static constexpr float kOpenSeconds = 0.8f;
  static constexpr float kLayerOutSeconds = 0.6f;
  static constexpr float kCloseSeconds = 0.5f;
  static constexpr float kLayerInSeconds = 1.0f;

  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> Popup;
  engine::Ref<engine::SceneObject> onoffPaner;
  engine::Ref<engine::SceneObject> scrollBox;

  void OnFrame() override;

  void PopupClose();
  int32_t itemsNotLookedAt() const { return alramTime; }

 protected:
  // The action for a tapped object's name, if it asks for one.
  virtual void Tapped(std::string_view name) = 0;
  // Shows the badge for the items still not looked at.
  virtual void UpdateBadge() = 0;

  void OpenPanel();
  void ClosePanel();
  static void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown);

  int32_t alramTime = 2;

 private:
  engine::SceneObject* TappedObject() const;

  engine::Ref<engine::ui::Alpha2D> popUpAlpha;
  engine::Ref<engine::ui::Alpha2D> panneAlpha;
};

}  // namespace moltarra
