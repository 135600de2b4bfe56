#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/time/Coroutine.h"
#include "race/RaceManager.h"

namespace engine {
class SceneLoadOperation;
namespace ui {
class Button;
class InputField;
class Slider;
class Text;
class Toggle;
class UiImage;
}  // namespace ui
}  // namespace engine

namespace moltarra {

// The garage: a state machine over five panels (main, vehicles, tracks, settings, loading),
// the showroom where the browsed vehicle turns on its spot, buying vehicles with the
// wallet, choosing a track with its race type, laps and opponents, the player's settings,
// and loading the chosen race scene behind a progress bar.
class MenuManager : public engine::Component {
 public:
  enum class MenuState { Main = 0, VehicleSelection = 1, TrackSelection = 2, _Settings = 3, Loading = 4 };

  // One vehicle on sale; `name` is also its ownership key in the store.
  struct MenuVehicle {
    std::string name;
    engine::Ref<engine::SceneObject> vehicle;
    std::string resourceName;
    int price = 0;
    float topSpeed = 0;
    float acceleration = 0;
    float handling = 0;
    float braking = 0;
    bool unlocked = false;
    static void Describe(engine::Fields& f);
  };

  // One track; `trackName` is its key in the store, `sceneName` the race scene and the
  // suffix of its best-time key.
  struct RaceTracks {
    std::string trackName;
    RaceManager::RaceType raceType = RaceManager::RaceType::Circuit;
    int laps = 3;
    int opponents = 4;
    std::string trackImage;
    std::string sceneName;
    bool unlocked = false;
    static void Describe(engine::Fields& f);
  };

  static constexpr int kFewestLaps = 1;
  static constexpr int kMostLaps = 1000;
  static constexpr int kMostOpponents = 5;
  static constexpr int kRaceTypes = 5;

  static void Describe(engine::Fields& f);

  MenuState menuState = MenuState::Main;
  std::vector<MenuVehicle> menuVehicles;
  std::vector<RaceTracks> raceTracks;

  engine::Ref<engine::SceneObject> mainPanel;
  engine::Ref<engine::SceneObject> vehicleSelection;
  engine::Ref<engine::SceneObject> trackSelection;
  engine::Ref<engine::SceneObject> settingsPanel;
  engine::Ref<engine::SceneObject> loadingPanel;

  engine::Ref<engine::ui::Text> currency;
  engine::Ref<engine::ui::Text> vehicleName;
  engine::Ref<engine::ui::Text> vehiclePrice;
  engine::Ref<engine::ui::UiImage> vehicleLockedImage;
  engine::Ref<engine::ui::Button> selectButton;
  engine::Ref<engine::ui::Button> buyButton;
  engine::Ref<engine::ui::UiImage> topSpeed_StatBar;
  engine::Ref<engine::ui::UiImage> acceleration_StatBar;
  engine::Ref<engine::ui::UiImage> handling_StatBar;
  engine::Ref<engine::ui::UiImage> braking_StatBar;
  bool shouldRotateVehicle = true;
  float rotateSpeed = 2;

  engine::Ref<engine::ui::UiImage> trackpanelImage;
  engine::Ref<engine::ui::UiImage> trackLockedImage;
  engine::Ref<engine::ui::Text> trackNameText;
  engine::Ref<engine::ui::Text> trackRaceType;
  engine::Ref<engine::ui::Text> trackLaps;
  engine::Ref<engine::ui::Text> trackOpponents;
  engine::Ref<engine::ui::Text> trackBestTime;
  engine::Ref<engine::ui::Button> raceButton;
  engine::Ref<engine::ui::InputField> playerNameField;
  engine::Ref<engine::ui::Slider> soundVolumeSlider;
  engine::Ref<engine::ui::Toggle> touchToggle;
  engine::Ref<engine::ui::Toggle> tiltToggle;
  engine::Ref<engine::ui::UiImage> loadPercentageBar;
  engine::Ref<engine::ui::Text> loadPercentageText;
  // The clear-data button's words, may be absent: they ask again after the first press.
  engine::Ref<engine::ui::Text> clearDataText;
  // How long the clear-data button waits for its second press.
  static constexpr double kClearDataConfirmSeconds = 3.0;

  void OnStart() override;
  void OnFrame() override;

  void ToVehicleSelection();
  void ToTrackSelection();
  void ToSettings();
  void Next();
  void Prev();
  void Back();
  void BuyVehicle();
  void SelectVehicle();
  void SaveVehicleIndex(int index);
  int LoadVehicleIndex() const;
  void CheckUnlockState();
  void InitializeVehicles();
  void UpdateUIPanels();
  void UpdateUIElements();
  void PlayButtonSFX();

  void AddLaps(int index);
  void AddOpponent(int index);
  void AddRaceType(int index);
  void LoadTrack();
  void ToggleTouch(bool b);
  void ToggleTilt(bool b);
  void ClearData();
  // The clear-data button: a first press asks, a second press within the confirm time clears.
  void AskToClearData();
  bool clearDataAsked() const { return clearAskedAt_ >= 0; }
  void LoadPreferenceValues();

  int browsedVehicle() const { return playerVehicleIndex; }
  int currentTrack() const { return trackIndex; }
  int raceTypeCounter() const { return raceIndex; }
  // The running scene load (null before LoadTrack).
  const engine::SceneLoadOperation* loadOperation() const { return async.get(); }
  // What the percentage text reads for a load progress of 0 to 1.
  static std::string LoadPercentage(float progress);

 private:
  // The records the panels show, for a list that is not empty: the index clamped as each frame
  // clamps it, since a button can be pressed after an arrow key stepped past an end and before
  // the next frame's clamp.
  RaceTracks& ShownTrack();
  MenuVehicle& ShownVehicle();
  bool OwnsVehicle(int index) const;
  int FirstOwnedVehicle() const;
  void ClampSelections();
  void UpdateVehicleElements();
  void UpdateTrackElements();
  void UpdateSettingsElements();
  void TurnShowroom();
  void ReadNavigationKeys();
  void StoreSettings();
  void ForgetClearDataAsk();
  void BindToggles();
  void SetToggles(bool touch);
  engine::Coroutine LoadLevelWithBar();
  // Button actions for the panels' plus and minus buttons (a button calls an operation
  // without arguments).
  void AddLap() { AddLaps(1); }
  void RemoveLap() { AddLaps(-1); }
  void AddOneOpponent() { AddOpponent(1); }
  void RemoveOneOpponent() { AddOpponent(-1); }
  void NextRaceType() { AddRaceType(1); }
  void PrevRaceType() { AddRaceType(-1); }

  int playerVehicleIndex = 0;
  glm::vec3 initialRotation{0.0f};
  int trackIndex = 0;
  int raceIndex = 1;
  std::shared_ptr<engine::SceneLoadOperation> async;
  bool togglesBound_ = false;
  double clearAskedAt_ = -1;  // game time of the clear-data button's first press
  std::string clearCaption_;
  std::string language_;
};

}  // namespace moltarra

MOLTARRA_ENUM_NAMES(moltarra::MenuManager::MenuState, "Main", "VehicleSelection", "TrackSelection", "_Settings",
                    "Loading");
