#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "track/Checkpoint.h"

namespace engine {
class RigidBody;
}

namespace moltarra {

// A racer's scoreboard and referee: it follows the racer through the path nodes,
// completes laps at the finish line, times laps and the race, handles checkpoints and
// speed traps, notices riding the wrong way, puts a stuck racer back on the track,
// keeps the player's best lap and finishes the race for the racer.
class Statistics : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  int rank = 0;
  int lap = 1;
  int checkpoint = 0;
  std::string currentLapTime;
  std::string prevLapTime;
  std::string totalRaceTime;
  engine::Ref<engine::SceneObject> lastPassedNode;
  engine::Ref<engine::SceneObject> target;  // the progress tracker's look-ahead point
  int currentNodeNumber = 0;
  std::vector<engine::Ref<engine::SceneObject>> path;
  std::vector<uint8_t> passednodes;
  std::vector<engine::Ref<engine::SceneObject>> checkpoints;
  std::vector<uint8_t> passedcheckpoints;
  bool finishedRace = false;
  bool knockedOut = false;
  bool goingWrongway = false;
  bool passedAllNodes = false;
  float speedRecord = 0;  // speed-trap race: the summed trap speeds, mph

  void OnEnable() override;
  void OnFrame() override;
  void OnTriggerEntered(const engine::TriggerEvent& event) override;
  // What entering another object's trigger volume does.
  void HandleTriggerEntered(engine::SceneObject& other);

  void FindPath();
  void FindCheckpoints();
  void Initialize();
  void GetPath();
  void CalculateLapTime();
  void CalculateAngleDifference();
  void Revive();
  void NewLap();
  void RegisterCheckpoint(Checkpoint::CheckpointType type, float timeAdd);
  void CheckForBestTime();
  void FinishRace();
  // Hands the racer to the computer driver, and back to the player.
  void AIMode();
  void PlayerMode();

  bool isPlayer() const;
  float lapTimeCounter() const { return lapTimeCounter_; }
  float totalTimeCounter() const { return totalTimeCounter_; }
  float currentBestTime() const { return currentBestTime_; }
  // A time trial that starts against the track's best lap from an earlier run: the
  // first lap is measured against it instead of becoming the best by itself.
  void StartAgainstBestLap(float time);
  float reviveTimer() const { return reviveTimer_; }
  float registerDistance() const { return registerDistance_; }
  // How often the race has put this racer back on the track while it raced (the race
  // report counts them); a racer that finished or was knocked out is still put back.
  int respawns() const { return respawns_; }
  void CountRespawn() {
    if (!knockedOut && !finishedRace) ++respawns_;
  }

 private:
  // The racer's speed as its vehicle controller shows it (whole miles per hour); from the
  // rigid body for a racer without a controller.
  float SpeedMph() const;
  engine::RigidBody* body();
  // A clock's text as this racer wrote it last, and the time it was written for: a clock
  // that stands still (before the start, after the finish) is not written again.
  struct ShownClock {
    float time = std::numeric_limits<float>::quiet_NaN();
    std::string text;
  };
  static void ShowClock(std::string& text, float time, ShownClock& shown);

  float lapTimeCounter_ = 0;
  float totalTimeCounter_ = 0;
  float currentBestTime_ = 0;
  bool bestLapFromEarlierRun_ = false;
  float registerDistance_ = 10;
  float reviveTimer_ = 0;
  int respawns_ = 0;
  engine::Ref<engine::RigidBody> body_;
  ShownClock shownLapTime_;
  ShownClock shownTotalTime_;
};

}  // namespace moltarra
