/*
 * Keeps the stored steering choice, gives it a default, and applies it to the HUD panels and the
 * player's control when UpdateControls is called.
 */
#include "vehicles/MobileControlManager.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/store/Store.h"
#include "vehicles/PlayerControl.h"

namespace moltarra {

MOLTARRA_COMPONENT(MobileControlManager);

engine::Ref<MobileControlManager> MobileControlManager::instance;

namespace {
constexpr const char* kControlTypeKey = "MobileControlType";
}

void MobileControlManager::Describe(engine::Fields& f) {
  f.Add("touchPanel", &MobileControlManager::touchPanel).Add("tiltPanel", &MobileControlManager::tiltPanel);
}

void MobileControlManager::OnCreate() {
  instance = this;
  engine::Store* store = engine::Store::Current();
  // Written only when the key is absent, so a choice made earlier survives.
  if (store && !store->Has(kControlTypeKey)) store->SetString(kControlTypeKey, "Touch");
}

void MobileControlManager::OnDestroy() {
  // A newer manager may already have taken the slot, and it must not be cleared by the old one.
  if (instance.Get() == this) instance.Reset();
}

void MobileControlManager::UpdateControls(PlayerControl* control) {
  engine::Store* store = engine::Store::Current();
  if (!store) return;
  std::string type = store->GetString(kControlTypeKey);
  bool touch = type == "Touch";
  // Any other stored value leaves the panels and steering as they are.
  if (!touch && type != "Tilt") return;
  if (touchPanel) touchPanel->SetActive(touch);
  if (tiltPanel) tiltPanel->SetActive(!touch);
  if (control)
    control->steerType = touch ? PlayerControl::SteerType::TouchSteer : PlayerControl::SteerType::TiltToSteer;
}

}  // namespace moltarra
