/*
 * Runs the garage from one state value and a few selection indexes. Buttons and keys change only
 * these or the shown record, and the following frame clamps them and writes the result into the
 * open panel's widgets. Ownership, the vehicle choice and the settings are kept in the store, with
 * ownership copied into the vehicle and track records that the panels read. Starting a race saves
 * the choices first, then hands over to a coroutine that drives the progress bar until the load
 * finishes or fails.
 */
#include "garage/MenuManager.h"

#include <spdlog/spdlog.h>
#include <algorithm>

#include "garage/MenuText.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/resources/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiImage.h"
#include "race/PlayerData.h"
#include "race/SoundManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(MenuManager);

namespace {

// References to panels and widgets may be unset in a scene, so this helper and the ones below skip
// an empty one, and callers need no check of their own.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

template <class Widget>
void SetText(const engine::Ref<Widget>& text, std::string_view value) {
  if (text) text->SetText(value);
}

void SetFill(const engine::Ref<engine::ui::UiImage>& bar, float amount) {
  if (bar) bar->fillAmount = amount;
}

// Switches the widget component alone, whereas SetShownWidget switches the whole object that
// carries it.
template <class Widget>
void EnableWidget(const engine::Ref<Widget>& widget, bool enabled) {
  if (widget) widget->SetEnabled(enabled);
}

template <class Widget>
void SetShownWidget(const engine::Ref<Widget>& widget, bool shown) {
  if (widget) widget->object().SetActive(shown);
}

// What the track panel calls a race type (in English; MenuText has the other languages).
std::string_view RaceTypeWords(RaceManager::RaceType type) {
  switch (type) {
    case RaceManager::RaceType::Circuit:
      return "Circuit";
    case RaceManager::RaceType::LapKnockout:
      return "Lap Knockout";
    case RaceManager::RaceType::TimeTrial:
      return "Time Trial";
    case RaceManager::RaceType::SpeedTrap:
      return "Speed Trap";
    case RaceManager::RaceType::Checkpoints:
      return "Checkpoints";
  }
  // Reached only by a value outside the named race types, which the switch lets through.
  return "Circuit";
}

// A track never raced shows the time the race HUD shows before a lap is done.
constexpr std::string_view kNoTime = "--:--:--";

// Ownership is the scene's flag or the stored one; an owned record is stored as owned. Only a 1
// is ever stored under an ownership key, so a value there that the store cannot read (a damaged
// file) still says owned, and is written again as 1.
void CheckOwned(std::string_view key, bool& unlocked, engine::Store* store) {
  // With no store the flag from the scene stands as it is.
  if (!store) return;
  // The write has to come before the read: a record owned only by its scene flag has nothing
  // stored yet, and the next line would read 0 and lock it.
  if (unlocked || store->HoldsUnreadable(key)) store->SetInt(key, 1);
  unlocked = store->GetInt(key, 0) != 0;
}

}  // namespace

void MenuManager::MenuVehicle::Describe(engine::Fields& f) {
  f.Add("name", &MenuVehicle::name)
      .Add("vehicle", &MenuVehicle::vehicle)
      .Add("resourceName", &MenuVehicle::resourceName)
      .Add("price", &MenuVehicle::price)
      .Add("topSpeed", &MenuVehicle::topSpeed)
      .Add("acceleration", &MenuVehicle::acceleration)
      .Add("handling", &MenuVehicle::handling)
      .Add("braking", &MenuVehicle::braking)
      .Add("unlocked", &MenuVehicle::unlocked);
}

void MenuManager::RaceTracks::Describe(engine::Fields& f) {
  f.Add("trackName", &RaceTracks::trackName)
      .Add("raceType", &RaceTracks::raceType)
      .Add("laps", &RaceTracks::laps)
      .Add("opponents", &RaceTracks::opponents)
      .Add("trackImage", &RaceTracks::trackImage)
      .Add("sceneName", &RaceTracks::sceneName)
      .Add("unlocked", &RaceTracks::unlocked);
}

// The strings are the registered names, separate from the C++ identifiers, so renaming a member
// does not rename its entry. Operations that need an amount are registered through wrappers such
// as AddLap, which fix it at 1 or -1.
void MenuManager::Describe(engine::Fields& f) {
  f.Add("menuState", &MenuManager::menuState)
      .Add("menuVehicles", &MenuManager::menuVehicles)
      .Add("raceTracks", &MenuManager::raceTracks)
      .Add("mainPanel", &MenuManager::mainPanel)
      .Add("vehicleSelection", &MenuManager::vehicleSelection)
      .Add("trackSelection", &MenuManager::trackSelection)
      .Add("settingsPanel", &MenuManager::settingsPanel)
      .Add("loadingPanel", &MenuManager::loadingPanel)
      .Add("currency", &MenuManager::currency)
      .Add("vehicleName", &MenuManager::vehicleName)
      .Add("vehiclePrice", &MenuManager::vehiclePrice)
      .Add("vehicleLockedImage", &MenuManager::vehicleLockedImage)
      .Add("selectButton", &MenuManager::selectButton)
      .Add("buyButton", &MenuManager::buyButton)
      .Add("topSpeed_StatBar", &MenuManager::topSpeed_StatBar)
      .Add("acceleration_StatBar", &MenuManager::acceleration_StatBar)
      .Add("handling_StatBar", &MenuManager::handling_StatBar)
      .Add("braking_StatBar", &MenuManager::braking_StatBar)
      .Add("shouldRotateVehicle", &MenuManager::shouldRotateVehicle)
      .Add("rotateSpeed", &MenuManager::rotateSpeed)
      .Add("trackpanelImage", &MenuManager::trackpanelImage)
      .Add("trackLockedImage", &MenuManager::trackLockedImage)
      .Add("trackNameText", &MenuManager::trackNameText)
      .Add("trackRaceType", &MenuManager::trackRaceType)
      .Add("trackLaps", &MenuManager::trackLaps)
      .Add("trackOpponents", &MenuManager::trackOpponents)
      .Add("trackBestTime", &MenuManager::trackBestTime)
      .Add("raceButton", &MenuManager::raceButton)
      .Add("playerNameField", &MenuManager::playerNameField)
      .Add("soundVolumeSlider", &MenuManager::soundVolumeSlider)
      .Add("touchToggle", &MenuManager::touchToggle)
      .Add("tiltToggle", &MenuManager::tiltToggle)
      .Add("loadPercentageBar", &MenuManager::loadPercentageBar)
      .Add("loadPercentageText", &MenuManager::loadPercentageText)
      .Add("clearDataText", &MenuManager::clearDataText)
      .Op("ToVehicleSelection", &MenuManager::ToVehicleSelection)
      .Op("ToTrackSelection", &MenuManager::ToTrackSelection)
      .Op("ToSettings", &MenuManager::ToSettings)
      .Op("Next", &MenuManager::Next)
      .Op("Prev", &MenuManager::Prev)
      .Op("Back", &MenuManager::Back)
      .Op("BuyVehicle", &MenuManager::BuyVehicle)
      .Op("SelectVehicle", &MenuManager::SelectVehicle)
      .Op("LoadTrack", &MenuManager::LoadTrack)
      .Op("ClearData", &MenuManager::ClearData)
      .Op("AskToClearData", &MenuManager::AskToClearData)
      .Op("AddLap", &MenuManager::AddLap)
      .Op("RemoveLap", &MenuManager::RemoveLap)
      .Op("AddOneOpponent", &MenuManager::AddOneOpponent)
      .Op("RemoveOneOpponent", &MenuManager::RemoveOneOpponent)
      .Op("NextRaceType", &MenuManager::NextRaceType)
      .Op("PrevRaceType", &MenuManager::PrevRaceType);
}

// ---- life of the menu --------------------------------------------------------------

void MenuManager::OnStart() {
  language_ = engine::Device::DeviceLanguage();
  engine::Time::Current().SetTimeScale(1);
  PlayerData::LoadCurrency();
  UpdateUIPanels();
  // Ownership must be read before the vehicles are set up, because LoadVehicleIndex accepts a
  // stored choice only if that vehicle's unlocked flag is set.
  CheckUnlockState();
  InitializeVehicles();
  BindToggles();
  LoadPreferenceValues();
}

void MenuManager::OnFrame() {
  // Clamping comes before the widgets are filled, so steps made by buttons since the last frame
  // are back in range. An arrow key read further down reaches the widgets in the next frame.
  ClampSelections();
  SetText(currency, MenuText::Money(PlayerData::currency, language_));
  UpdateUIElements();
  ReadNavigationKeys();
  TurnShowroom();
}

// Callers check for an empty list first: the upper bound would then be -1, below the lower bound,
// which std::clamp does not allow. The result refers to the record inside the vector, so changes
// made through it last.
MenuManager::RaceTracks& MenuManager::ShownTrack() {
  return raceTracks[static_cast<size_t>(std::clamp(trackIndex, 0, static_cast<int>(raceTracks.size()) - 1))];
}

MenuManager::MenuVehicle& MenuManager::ShownVehicle() {
  return menuVehicles[static_cast<size_t>(
      std::clamp(playerVehicleIndex, 0, static_cast<int>(menuVehicles.size()) - 1))];
}

void MenuManager::ClampSelections() {
  // Browsing stops at the ends instead of wrapping: with four vehicles, Next on index 3 gives 4,
  // and this brings it back to 3. The inner max keeps the bounds in order when the list is empty.
  playerVehicleIndex = std::clamp(playerVehicleIndex, 0, std::max(0, static_cast<int>(menuVehicles.size()) - 1));
  trackIndex = std::clamp(trackIndex, 0, std::max(0, static_cast<int>(raceTracks.size()) - 1));
  // Counts from 1, one above the enum value that AddRaceType stores.
  raceIndex = std::clamp(raceIndex, 1, kRaceTypes);
  if (raceTracks.empty()) return;
  RaceTracks& track = ShownTrack();
  // AddOpponent and AddLaps change these numbers without a check and rely on this: a sixth
  // opponent becomes 5 again, and 0 laps become 1.
  track.opponents = std::clamp(track.opponents, 0, kMostOpponents);
  track.laps = std::clamp(track.laps, kFewestLaps, kMostLaps);
}

void MenuManager::ReadNavigationKeys() {
  const engine::Input& input = engine::Input::Current();
  // Keys go to a name being typed, not to the menu.
  if (playerNameField && playerNameField->isFocused()) return;
  if (input.GetKeyDown(engine::Key::LeftArrow)) Prev();
  if (input.GetKeyDown(engine::Key::RightArrow)) Next();
  if (input.GetKeyDown(engine::Key::Escape)) Back();
}

void MenuManager::TurnShowroom() {
  // Scaled by the frame time, so the turning speed does not depend on the frame rate: speed 2 over
  // a 0.5 s frame turns the model by 1.
  float degrees = rotateSpeed * engine::Time::Current().frameTime();
  for (size_t i = 0; i < menuVehicles.size(); ++i) {
    engine::SceneObject* model = menuVehicles[i].vehicle.Get();
    if (!model) continue;
    if (static_cast<int>(i) != playerVehicleIndex) {
      model->SetActive(false);
      // Hidden vehicles are put back to the starting rotation, so one that is browsed to again
      // begins its turn from there and not from where it was left.
      model->node().SetEuler(initialRotation);
      continue;
    }
    model->SetActive(true);
    if (shouldRotateVehicle) model->node().Rotate({0.0f, degrees, 0.0f}, engine::Space::Self);
  }
}

// ---- panels ------------------------------------------------------------------------

void MenuManager::ToVehicleSelection() {
  PlayButtonSFX();
  menuState = MenuState::VehicleSelection;
  UpdateUIPanels();
}

void MenuManager::ToTrackSelection() {
  PlayButtonSFX();
  menuState = MenuState::TrackSelection;
  UpdateUIPanels();
}

void MenuManager::ToSettings() {
  PlayButtonSFX();
  menuState = MenuState::_Settings;
  UpdateUIPanels();
}

void MenuManager::UpdateUIPanels() {
  SetShown(mainPanel, menuState == MenuState::Main);
  SetShown(vehicleSelection, menuState == MenuState::VehicleSelection);
  SetShown(trackSelection, menuState == MenuState::TrackSelection);
  SetShown(settingsPanel, menuState == MenuState::_Settings);
  // The loading panel is only ever switched on here. LoadLevelWithBar hides it itself when a load
  // fails, before it calls this method.
  if (menuState == MenuState::Loading) SetShown(loadingPanel, true);
}

// The index may run past the end here, since ClampSelections corrects it in the next frame. In the
// other states a press only plays the sound.
void MenuManager::Next() {
  PlayButtonSFX();
  if (menuState == MenuState::TrackSelection) ++trackIndex;
  if (menuState == MenuState::VehicleSelection) ++playerVehicleIndex;
}

void MenuManager::Prev() {
  PlayButtonSFX();
  if (menuState == MenuState::TrackSelection) --trackIndex;
  if (menuState == MenuState::VehicleSelection) --playerVehicleIndex;
}

void MenuManager::Back() {
  PlayButtonSFX();
  switch (menuState) {
    case MenuState::Main:
      engine::Device::Quit(0);
      break;
    case MenuState::VehicleSelection:
      playerVehicleIndex = LoadVehicleIndex();  // browsing without choosing is forgotten
      menuState = MenuState::Main;
      break;
    case MenuState::TrackSelection:
      menuState = MenuState::Main;
      break;
    case MenuState::_Settings:
      // Done before leaving, so the button gets its caption back and the next visit to the
      // settings starts again with a first press.
      ForgetClearDataAsk();
      // The settings are stored when the panel is left, not at each change.
      StoreSettings();
      menuState = MenuState::Main;
      break;
    case MenuState::Loading:
      // A running load cannot be left: the state stays as it is and only the button sound is
      // played.
      break;
  }
  UpdateUIPanels();
}

void MenuManager::PlayButtonSFX() {
  if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound("Button", true);
}

// The open panel is refilled every frame, so button handlers can change the data alone and leave
// the redrawing to this.
void MenuManager::UpdateUIElements() {
  if (menuState == MenuState::VehicleSelection) UpdateVehicleElements();
  if (menuState == MenuState::TrackSelection) UpdateTrackElements();
  if (menuState == MenuState::_Settings) UpdateSettingsElements();
}

// ---- vehicles ----------------------------------------------------------------------

void MenuManager::CheckUnlockState() {
  // Runs at start, after a purchase and after the data is cleared, to bring the unlocked flags in
  // line with the store. Vehicles and tracks use their plain names as keys in the same store, so a
  // vehicle and a track must not share a name, or owning one would mean owning both.
  engine::Store* store = engine::Store::Current();
  for (MenuVehicle& vehicle : menuVehicles) CheckOwned(vehicle.name, vehicle.unlocked, store);
  for (RaceTracks& track : raceTracks) CheckOwned(track.trackName, track.unlocked, store);
  // One save covers everything written in the two loops.
  if (store) store->Save();
}

void MenuManager::InitializeVehicles() {
  playerVehicleIndex = LoadVehicleIndex();
  for (size_t i = 0; i < menuVehicles.size(); ++i) {
    engine::SceneObject* model = menuVehicles[i].vehicle.Get();
    if (!model) continue;
    // One rotation serves the whole garage, and TurnShowroom gives it to each vehicle that is not
    // being browsed.
    initialRotation = model->node().euler();
    if (static_cast<int>(i) != playerVehicleIndex) model->SetActive(false);
  }
}

void MenuManager::UpdateVehicleElements() {
  if (menuVehicles.empty()) return;
  const MenuVehicle& v = ShownVehicle();
  SetText(vehicleName, v.name);
  // Statistics run up to 100 while a bar takes a fraction, so 75 fills three quarters.
  SetFill(topSpeed_StatBar, v.topSpeed / 100.0f);
  SetFill(acceleration_StatBar, v.acceleration / 100.0f);
  SetFill(handling_StatBar, v.handling / 100.0f);
  SetFill(braking_StatBar, v.braking / 100.0f);
  // Select and buy are never shown together: ownership decides which of the two the player gets.
  SetShownWidget(selectButton, v.unlocked);
  SetShownWidget(buyButton, !v.unlocked);
  EnableWidget(vehicleLockedImage, !v.unlocked);
  SetText(vehiclePrice, v.unlocked ? std::string() : MenuText::Money(v.price, language_));
}

void MenuManager::BuyVehicle() {
  if (menuVehicles.empty()) return;
  const MenuVehicle& v = ShownVehicle();
  // The buy button is hidden for an owned vehicle; a call that comes anyway charges nothing.
  if (v.unlocked) return;
  // A wallet that holds exactly the price is enough.
  if (PlayerData::currency < v.price) {
    spdlog::info("You don't have enough currency to buy this vehicle!");
    return;
  }
  PlayerData::DeductCurrency(v.price);
  PlayerData::Unlock(v.name);
  // The record's flag is not set by hand here; it is refreshed from the store, and the next
  // frame's widgets follow it.
  CheckUnlockState();
}

void MenuManager::SelectVehicle() {
  // The select button shows only for a vehicle the player owns; a call that comes anyway keeps the old choice.
  if (OwnsVehicle(playerVehicleIndex)) SaveVehicleIndex(playerVehicleIndex);
  // Back reads the index from the store again, so the save has to come first. After a refused
  // choice the same read brings back the old vehicle. Back also plays the button sound, which is
  // why this method does not.
  Back();
}

void MenuManager::SaveVehicleIndex(int index) {
  engine::Store* store = engine::Store::Current();
  if (!store) return;
  store->SetInt("PlayerVehicleIndex", index);
  store->Save();
}

int MenuManager::LoadVehicleIndex() const {
  engine::Store* store = engine::Store::Current();
  const int stored = store ? store->GetInt("PlayerVehicleIndex", 0) : 0;
  // An empty garage returns the stored number unchanged, because the fallback below needs at least
  // one vehicle to name in its warning.
  if (menuVehicles.empty() || OwnsVehicle(stored)) return stored;
  // A choice that names no vehicle of the player's (a damaged store, or a garage with other vehicles
  // than the one that stored it) would race a vehicle nobody paid for.
  const int owned = FirstOwnedVehicle();
  spdlog::warn("The stored vehicle choice {} is not a vehicle you own; the garage takes the {}", stored,
               menuVehicles[static_cast<size_t>(owned)].name);
  // The replacement is only returned, not stored: the old number stays in the store until the
  // player selects a vehicle.
  return owned;
}

// The range is tested before the list is read, so a number straight from the store can be passed
// in, even a negative one.
bool MenuManager::OwnsVehicle(int index) const {
  return index >= 0 && index < static_cast<int>(menuVehicles.size()) &&
         menuVehicles[static_cast<size_t>(index)].unlocked;
}

int MenuManager::FirstOwnedVehicle() const {
  for (int i = 0; i < static_cast<int>(menuVehicles.size()); ++i) {
    if (OwnsVehicle(i)) return i;
  }
  // With nothing owned the first vehicle is used. LoadVehicleIndex reads the list at this index,
  // so the result must be a valid position whenever the list has entries.
  return 0;
}

// ---- tracks ------------------------------------------------------------------------

void MenuManager::AddLaps(int index) {
  PlayButtonSFX();
  // The number belongs to the track's own record, so each track keeps its laps while the player
  // browses the others.
  if (!raceTracks.empty()) ShownTrack().laps += index;
}

void MenuManager::AddOpponent(int index) {
  PlayButtonSFX();
  if (!raceTracks.empty()) ShownTrack().opponents += index;
}

void MenuManager::AddRaceType(int index) {
  PlayButtonSFX();
  raceIndex += index;
  // A step past either end leaves the track's race type alone, and the counter itself, now 0 or 6,
  // is put right by the next ClampSelections.
  if (raceIndex < 1 || raceIndex > kRaceTypes || raceTracks.empty()) return;
  // The counter starts at 1 and the enum at 0, so counter 3 is stored as value 2.
  ShownTrack().raceType = static_cast<RaceManager::RaceType>(raceIndex - 1);
}

void MenuManager::UpdateTrackElements() {
  SetShown(mainPanel, false);
  SetShown(vehicleSelection, false);
  SetShown(trackSelection, true);
  if (raceTracks.empty()) return;
  const RaceTracks& t = ShownTrack();
  if (trackpanelImage) trackpanelImage->SetSprite(t.trackImage);
  SetText(trackNameText, t.trackName);
  SetText(trackRaceType, MenuText::Translate(RaceTypeWords(t.raceType), language_));
  SetText(trackLaps, std::to_string(t.laps));
  SetText(trackOpponents, std::to_string(t.opponents));
  engine::Store* store = engine::Store::Current();
  std::string best = store ? store->GetString("BestTime" + t.sceneName, "") : std::string();
  // The text is passed on as a view, so the best time has to stay in a named string until SetText
  // returns.
  SetText(trackBestTime, best.empty() ? kNoTime : best);
  EnableWidget(trackLockedImage, !t.unlocked);
  // A locked track can still be browsed with all its details; only the race button goes dead.
  if (raceButton) raceButton->interactable = t.unlocked;
}

void MenuManager::LoadTrack() {
  // The state check stops a second press from starting another load over the one that is running.
  if (raceTracks.empty() || menuState == MenuState::Loading) return;
  // A closed track cannot be raced, whoever presses the button.
  const RaceTracks& track = ShownTrack();
  if (!track.unlocked) return;
  // Without its race scene the loading bar would wait for ever: the player stays on the track.
  if (!engine::SceneManager::SceneExists(track.sceneName)) {
    spdlog::error("Track \"{}\" has no race scene \"{}\"; it cannot be raced", track.trackName, track.sceneName);
    return;
  }
  // Set before the coroutine starts, so the check at the top already holds for the next press.
  menuState = MenuState::Loading;
  UpdateUIPanels();
  // The choices are written and saved before the load begins, so they are in the store by the time
  // the race scene comes up.
  if (engine::Store* store = engine::Store::Current()) {
    if (!menuVehicles.empty()) {
      store->SetString("PlayerVehicle", ShownVehicle().resourceName);
    }
    // Stored by name and not by number, so reordering the enum would not change the meaning of a
    // stored race type.
    store->SetString("RaceType", engine::EnumName(track.raceType));
    store->SetInt("Opponents", track.opponents);
    store->SetInt("Laps", track.laps);
    store->Save();
  }
  StartRoutine(LoadLevelWithBar());
}

// The cast cuts off the fraction, so 0.999 reads 99% and the text shows 100% only for a progress
// of 1.
std::string MenuManager::LoadPercentage(float progress) {
  return std::to_string(static_cast<int>(progress * 100.0f)) + "%";
}

engine::Coroutine MenuManager::LoadLevelWithBar() {
  // Kept in a member so that loadOperation can report on the load while this coroutine is
  // suspended.
  async = engine::SceneManager::LoadSceneInBackground(ShownTrack().sceneName);
  // Failure is tested as well as completion, so a load that reports an error ends the wait. After
  // a success the state stays Loading, which keeps LoadTrack from starting again.
  while (!async->isDone() && !async->failed()) {
    SetFill(loadPercentageBar, async->progress());
    SetText(loadPercentageText, LoadPercentage(async->progress()));
    co_await engine::NextFrame();
  }
  if (async->failed()) {
    // The race scene could not be read after all: the player is back on the track panel.
    SetShown(loadingPanel, false);
    // Leaving the Loading state also lets the race button work again, so the player can try once
    // more or pick another track.
    menuState = MenuState::TrackSelection;
    UpdateUIPanels();
  }
}

// ---- settings ----------------------------------------------------------------------

void MenuManager::UpdateSettingsElements() {
  // The ask is tested first because the time is -1 when nothing was asked. A first press at 10.0 s
  // still counts at 13.0 s and is dropped in the first frame after that.
  if (clearDataAsked() && engine::Time::Current().time() - clearAskedAt_ > kClearDataConfirmSeconds) {
    ForgetClearDataAsk();
  }
  // The volume follows the slider while the panel is open, so the player hears the change before
  // it is stored.
  if (soundVolumeSlider) engine::AudioListener::SetVolume(soundVolumeSlider->value);
  if (touchToggle && tiltToggle) {
    // If both toggles are on, touch wins, since this clears tilt before the next line looks at it.
    // Neither change notifies, so the listeners are not called from here.
    if (touchToggle->isOn) tiltToggle->SetIsOnWithoutNotify(false);
    if (tiltToggle->isOn) touchToggle->SetIsOnWithoutNotify(false);
  }
}

void MenuManager::BindToggles() {
  // A second call must not add the listeners again, or each change would be handled twice.
  if (togglesBound_) return;
  togglesBound_ = true;
  // The listeners keep a plain pointer to this menu, so it has to live as long as the toggles can
  // call them.
  if (touchToggle) touchToggle->onValueChanged.AddListener([this](bool on) { ToggleTouch(on); });
  if (tiltToggle) tiltToggle->onValueChanged.AddListener([this](bool on) { ToggleTilt(on); });
}

// Sets both toggles as a pair, one on and the other off, without notifying; otherwise each change
// would call the listeners that lead back here.
void MenuManager::SetToggles(bool touch) {
  if (touchToggle) touchToggle->SetIsOnWithoutNotify(touch);
  if (tiltToggle) tiltToggle->SetIsOnWithoutNotify(!touch);
}

// The new value is ignored on purpose: pressing the toggle that is already on would turn it off,
// and this turns it on again, so one control type stays chosen.
void MenuManager::ToggleTouch(bool) { SetToggles(true); }

void MenuManager::ToggleTilt(bool) { SetToggles(false); }

void MenuManager::LoadPreferenceValues() {
  engine::Store* store = engine::Store::Current();
  if (!store) return;
  // Set without notifying, since showing the stored volume is not a change made by the player.
  if (soundVolumeSlider) soundVolumeSlider->SetValueWithoutNotify(SoundManager::StoredVolume());
  if (store->Has("PlayerName") && playerNameField) playerNameField->SetText(store->GetString("PlayerName"));
  // With no control type stored yet, touch becomes the choice and is saved at once.
  if (!store->Has("MobileControlType")) {
    store->SetString("MobileControlType", "Touch");
    store->Save();
    SetToggles(true);
    return;
  }
  std::string control = store->GetString("MobileControlType");
  // Any other stored word matches neither line and leaves the toggles as the scene set them.
  if (control == "Touch") SetToggles(true);
  if (control == "Tilt") SetToggles(false);
}

void MenuManager::StoreSettings() {
  engine::Store* store = engine::Store::Current();
  if (!store) return;
  // A widget that is absent leaves its stored value untouched. The two control words must stay the
  // ones LoadPreferenceValues compares with.
  if (playerNameField) store->SetString("PlayerName", playerNameField->text);
  if (soundVolumeSlider) store->SetFloat("Sound", soundVolumeSlider->value);
  if (touchToggle && touchToggle->isOn) store->SetString("MobileControlType", "Touch");
  if (tiltToggle && tiltToggle->isOn) store->SetString("MobileControlType", "Tilt");
  store->Save();
}

void MenuManager::ClearData() {
  PlayerData::ClearData();
  CheckUnlockState();
}

// Clearing takes the wallet, the best times and the settings: one stray tap must not do it.
void MenuManager::AskToClearData() {
  PlayButtonSFX();
  // No time is checked here: UpdateSettingsElements drops an ask that is too old, so one that
  // still stands counts as confirmed. It is forgotten before the clearing, which puts the caption
  // back.
  if (clearDataAsked()) {
    ForgetClearDataAsk();
    spdlog::info("Clear data confirmed");
    ClearData();
    return;
  }
  clearAskedAt_ = engine::Time::Current().time();
  spdlog::info("Clear data asked: press again within {} s to clear", kClearDataConfirmSeconds);
  if (!clearDataText) return;
  // Reached only when no ask is standing, so the caption kept is the button's own and not the
  // request to tap again.
  clearCaption_ = clearDataText->text;
  clearDataText->SetText(MenuText::Translate("TAP AGAIN", engine::Device::DeviceLanguage()));
}

void MenuManager::ForgetClearDataAsk() {
  // Without an ask there may be no saved caption yet, and restoring it would blank the button.
  if (!clearDataAsked()) return;
  // Any negative time means that nothing was asked; 0 is a valid time for a first press.
  clearAskedAt_ = -1;
  if (clearDataText) clearDataText->SetText(clearCaption_);
}

}  // namespace moltarra
