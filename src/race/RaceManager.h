#pragma once
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/time/Coroutine.h"

namespace moltarra {

// The race scene's one race manager: the configuration of the race about to be run,
// the race's state flags, set-up and spawning, the countdown, the end of the race with
// its rewards, knockouts, pause, respawn and the time-trial ghost copy.
class RaceManager : public engine::Component {
 public:
  enum class RaceType { Circuit = 0, LapKnockout = 1, TimeTrial = 2, SpeedTrap = 3, Checkpoints = 4 };
  enum class PlayerSpawnPosition { Randomized = 0, Selected = 1 };
  enum class AISpawnType { Randomized = 0, Order = 1 };

  // The reward for one finishing position.
  struct RaceRewards {
    int currency = 0;
    std::string carUnlock;
    std::string trackUnlock;
    static void Describe(engine::Fields& f);
  };

  // The race manager of the current scene, set when it is created.
  static engine::Ref<RaceManager> instance;
  static RaceManager* Instance() { return instance.Get(); }

  static void Describe(engine::Fields& f);

  RaceType _raceType = RaceType::Circuit;
  PlayerSpawnPosition _playerSpawnPosition = PlayerSpawnPosition::Randomized;
  AISpawnType _aiSpawnType = AISpawnType::Randomized;
  int totalLaps = 3;
  int totalRacers = 4;
  int playerStartRank = 4;
  int countdownFrom = 3;
  float raceDistance = 0;
  float countdownDelay = 3;
  float initialCheckpointTime = 10;
  engine::Ref<engine::SceneObject> pathContainer;
  engine::Ref<engine::SceneObject> spawnpointContainer;
  engine::Ref<engine::SceneObject> checkpointContainer;
  engine::Ref<engine::SceneObject> startPoint;
  // Object templates: stored objects copied into the scene when a racer or marker is spawned.
  engine::Ref<engine::SceneObject> playerCar;
  engine::Ref<engine::SceneObject> playerPointer;
  engine::Ref<engine::SceneObject> opponentPointer;
  engine::Ref<engine::SceneObject> racerName;
  engine::Ref<engine::SceneObject> activeGhostCar;
  std::vector<engine::Ref<engine::SceneObject>> opponentCars;
  std::vector<engine::Ref<engine::SceneObject>> spawnpoints;
  std::vector<RaceRewards> raceRewards;
  std::vector<std::string> opponentNamesList;
  std::optional<std::string> opponentNames;        // the loaded names text
  std::shared_ptr<std::istringstream> nameReader;  // reader over it
  std::string playerName = "You";
  bool continueAfterFinish = true;
  bool showRacerNames = true;
  bool showRacerPointers = true;
  bool showRaceInfoMessages = true;
  bool forceWrongwayRespawn = false;
  bool raceStarted = false;
  bool raceCompleted = false;
  bool racePaused = false;
  bool raceKO = false;
  bool loadRacePreferences = false;
  bool allowDuplicateRacers = false;
  bool enableGhostVehicle = true;
  bool enableReplay = false;
  bool viewingReplay = false;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;

  // Set-up (StartGame runs the rest in this order).
  void StartGame();
  void InitializeRace();
  void ConfigureNodes();
  void SpawnRacers();
  void SetRacerPreferences();
  void LoadRacerNames();

  // Race flow.
  engine::Coroutine Countdown(float delay);
  void PauseRace();
  void StartRace();
  void EndRace(int rank);
  void KnockoutRacer(engine::SceneObject& racer);
  // The pace, in mph, at which a knocked-out racer rides on.
  static constexpr float kKnockedOutTopSpeed = 25;
  engine::Coroutine Respawn(engine::Ref<engine::SceneObject> racer, engine::Ref<engine::SceneObject> node,
                            float ignoreCollisionTime);
  // How long a racer put back on the track ignores the others, unless one is still close.
  static constexpr float kRespawnIgnoreCollisionSeconds = 3;
  void RespawnRacer(engine::SceneObject& racer, engine::SceneObject& node, float ignoreCollisionTime);
  void CreateGhostVehicle(engine::SceneObject& racer);
  void DisableRacerComponents(engine::SceneObject& racer);

  // Puts every node below racer (not racer itself) on the named physics layer.
  static void ChangeLayer(engine::Node& racer, std::string_view LayerName);
  // Gives every renderer of racer's active hierarchy the material "Material/" + MaterialName.
  static void ChangeMaterial(engine::Node& racer, std::string_view MaterialName);
  // "mm:ss:hh" with at least two digits each. Times are shown up to 999:59:99 (one
  // hundredth under 1000 minutes); longer ones show as that, negative ones as 00:00:00.
  static constexpr float kLargestShownTime = 59999.99f;
  static std::string FormatTime(float time);
  // The same text written over `text`, keeping its room: racers' clocks are written every frame.
  static void FormatTimeInto(std::string& text, float time);
  // Bounds val by otherVal; 0 becomes 1.
  static int SetValue(int val, int otherVal);
  static std::string_view RaceTypeName(RaceType type);

  int currentCountdownTime() const { return currentCountdownTime_; }
  bool countdownRunning() const { return startCountdown_; }
  // Racers put on the grid by the set-up; 0 until the race has been started.
  int racersPlaced() const { return racersPlaced_; }

 private:
  void SetCountdownText(std::string text);
  engine::SceneObject* SpawnCopy(engine::SceneObject& original, const engine::Node& place);
  engine::SceneObject* TakeOpponentTemplate();
  // Copies a marker template and points its RacerName or RacerPointer at the racer.
  void SpawnMarker(const engine::Ref<engine::SceneObject>& marker, engine::SceneObject& racer);
  void PayReward(const RaceRewards& reward);
  float LapLength(float closedPath) const;
  static void KeepAtLeastOne(int& value, const char* name);

  int currentCountdownTime_ = 0;
  float countdownTimer_ = 1;
  bool startCountdown_ = false;
  int racersPlaced_ = 0;
};

}  // namespace moltarra

MOLTARRA_ENUM_NAMES(moltarra::RaceManager::RaceType, "Circuit", "LapKnockout", "TimeTrial", "SpeedTrap", "Checkpoints");
MOLTARRA_ENUM_NAMES(moltarra::RaceManager::PlayerSpawnPosition, "Randomized", "Selected");
MOLTARRA_ENUM_NAMES(moltarra::RaceManager::AISpawnType, "Randomized", "Order");
