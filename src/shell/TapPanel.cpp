/*
 * Drives a fading panel from raw presses. On a frame with a press, OnFrame finds the object under
 * the pointer, passes its name to the subclass's Tapped and then calls UpdateBadge; Tapped may
 * call OpenPanel or ClosePanel in turn. Closing has two parts: the fades start at once, while
 * hiding the panel waits for a delayed PopupClose.
 */
#include "shell/TapPanel.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/ui/Alpha2D.h"
#include "platform/ui/SpriteRoot.h"
#include "platform/ui/Tween.h"

namespace moltarra {

MOLTARRA_COMPONENT_BASE(TapPanel);

namespace {

engine::ui::Alpha2D* AlphaOf(const engine::Ref<engine::SceneObject>& object) {
  return object ? object->GetComponent<engine::ui::Alpha2D>() : nullptr;
}

void FadeTo(const engine::Ref<engine::ui::Alpha2D>& layer, float alpha, float seconds) {
  if (layer) engine::ui::Tween::Alpha(*layer, alpha, seconds, engine::ui::Ease::InOutCubic);
}

}  // namespace

void TapPanel::Describe(engine::Fields& f) {
  f.Add("Popup", &TapPanel::Popup)
      .Add("onoffPaner", &TapPanel::onoffPaner)
      .Add("scrollBox", &TapPanel::scrollBox)
      .Op("PopupClose", &TapPanel::PopupClose);
}

void TapPanel::OnFrame() {
  // Refreshed ahead of the press check, so that a fade started by this frame's tap has its layers.
  popUpAlpha = AlphaOf(Popup);
  panneAlpha = AlphaOf(onoffPaner);
  if (!engine::Input::Current().GetMouseButtonDown(0)) return;
  if (engine::SceneObject* tapped = TappedObject()) Tapped(tapped->name());
  UpdateBadge();
}

// The 2D object under the pointer, on the toolkit root this panel is drawn in.
engine::SceneObject* TapPanel::TappedObject() const {
  // Climbs from this node through its parents and asks the nearest SpriteRoot; with none above, no
  // tap is found.
  for (engine::Node* node = &this->node(); node; node = node->parent()) {
    if (auto* root = node->object().GetComponent<engine::ui::SpriteRoot>()) {
      return root->HitTest(engine::Input::Current().mousePosition());
    }
  }
  return nullptr;
}

void TapPanel::OpenPanel() {
  CancelCalls("PopupClose");  // a close still on its way would shut the panel just opened
  SetShown(scrollBox, true);
  SetShown(Popup, true);
  FadeTo(popUpAlpha, 1, kOpenSeconds);
  FadeTo(panneAlpha, 0, kLayerOutSeconds);
}

void TapPanel::ClosePanel() {
  SetShown(scrollBox, false);
  FadeTo(panneAlpha, 1, kLayerInSeconds);
  FadeTo(popUpAlpha, 0, kCloseSeconds);
  // The panel's own fade takes 0.5 s, but it is hidden only after 1 s, so the fade is not cut
  // short.
  CallLater("PopupClose", kLayerInSeconds);
}

void TapPanel::PopupClose() { SetShown(Popup, false); }

void TapPanel::SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace moltarra
