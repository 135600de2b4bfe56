#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/time/Coroutine.h"

namespace engine::ui {
class UiImage;
class Text;
class TextMesh;
}  // namespace engine::ui

namespace moltarra {

class MainManager;
class RaceManager;
class Statistics;

// The race screen's heads-up display: position, lap, times, best lap, wrong way, the
// live position list and the vehicle gauges every frame; the race, pause, finish,
// knockout and replay panels; the end-of-race standings, timed messages, screen fades
// and the pause, restart and exit actions. Every label and gauge is optional.
class RaceUI : public engine::Component {
 public:
  // One place of the standings: its line in the live list and its end-of-race columns.
  struct RaceStandings {
    engine::Ref<engine::ui::Text> racePanelRank;
    engine::Ref<engine::ui::Text> pos;
    engine::Ref<engine::ui::Text> name;
    engine::Ref<engine::ui::Text> time;
    static void Describe(engine::Fields& f);
  };

  static engine::Ref<RaceUI> instance;
  static RaceUI* Instance() { return instance.Get(); }

  static void Describe(engine::Fields& f);

  engine::Ref<Statistics> player;
  engine::Ref<engine::SceneObject> racePanel;
  engine::Ref<engine::SceneObject> pausePanel;
  engine::Ref<engine::SceneObject> raceCompletePanel;
  engine::Ref<engine::SceneObject> knockoutPanel;
  engine::Ref<engine::SceneObject> replayPanel;
  engine::Ref<engine::ui::Text> rank;
  engine::Ref<engine::ui::Text> lap;
  engine::Ref<engine::ui::Text> currentLapTime;
  engine::Ref<engine::ui::Text> previousLapTime;
  engine::Ref<engine::ui::Text> bestLapTime;
  engine::Ref<engine::ui::Text> totalTime;
  engine::Ref<engine::ui::Text> countdown;
  engine::Ref<engine::ui::Text> raceInfo;
  engine::Ref<engine::ui::Text> wrongwayText;
  engine::Ref<engine::ui::Text> rewardText;
  std::vector<RaceStandings> raceStandings;
  // The plate behind the live position list: hidden while there is no list to show (a
  // time trial, a race alone).
  engine::Ref<engine::SceneObject> positionsPanel;
  std::string menuScene = "Menu";
  engine::Ref<engine::ui::Text> currentSpeed;
  engine::Ref<engine::ui::Text> currentGear;
  engine::Ref<engine::ui::UiImage> nitroBar;
  engine::Ref<engine::ui::TextMesh> speedText3D;
  engine::Ref<engine::SceneObject> needle;
  float minNeedleAngle = -20;
  float maxNeedleAngle = 160;
  float rotationMultiplier = 0.85f;
  engine::Ref<engine::ui::UiImage> screenFade;
  float fadeSpeed = 0.5f;
  bool fadeOnStart = true;
  bool fadeOnExit = true;
  engine::Ref<engine::ui::UiImage> progressBar;

  void OnCreate() override;
  void OnDestroy() override;
  void OnStart() override;
  void OnFrame() override;

  void InitializeUI();
  void MobileUI();

  // Panels and end of race.
  void HandlePanelActivation();
  void UpdateRaceStandings();
  void UpdateReplayUI();
  void SetRewardText(const std::string& currency, const std::string& carUnlock, const std::string& trackUnlock);

  // Shows a message for that many seconds of game time, unless another one is showing.
  void ShowRaceInfo(std::string info, float time);
  engine::Coroutine RaceInfo(std::string info, float time);

  // Fades: from covered to clear, and from clear to covered before leaving for the menu.
  engine::Coroutine ScreenFadeOut(float speed);
  engine::Coroutine ScreenFadeIn(float speed);

  // The race screen's actions.
  void PauseResume();
  void Restart();
  void Exit();

  // The race could not place the player's vehicle: the player is told to choose one and
  // taken back to the garage after kNoVehicleMessageSeconds.
  static constexpr float kNoVehicleMessageSeconds = 3;
  void NoVehicleToRace();

  float needleRotation() const { return needleRotation_; }

 private:
  void UpdateRaceLabels(const RaceManager& race);
  void UpdateRacePanelPositions(bool withSpeeds);
  void ShowPositionsPanel(bool shown);
  void VehicleGUI();
  void SetFadeAlpha(float alpha);
  bool Running() const;
  engine::Coroutine BackToGarageWithoutVehicle();

  float needleRotation_ = 0;
  engine::Ref<MainManager> m_MainManager;
  std::string bestLapKey_;  // the store key of the best lap on the track raced, found once
};

}  // namespace moltarra
