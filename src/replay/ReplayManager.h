#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "replay/PoseSamples.h"

namespace moltarra {

class Statistics;

// Records the pose of every racer once per fixed step while the race runs, and after the
// race drives the racers through the recorded poses again, one sample per step with no
// blending between samples; the speed is the number of samples advanced per step.
class ReplayManager : public engine::Component {
 public:
  static constexpr int kMaxRacers = 100;

  // One racer's recorded pose.
  struct RacerPositions : TurnSample {
    RacerPositions() = default;
    // The wheel's and the chassis's local rotations; their angles are read when the sample is.
    RacerPositions(const glm::vec3& newPos, const glm::quat& newRot, const glm::quat& newWheelTurn,
                   const glm::quat& newChassisTurn)
        : TurnSample{newPos, newRot, newWheelTurn, newChassisTurn} {}
  };

  // One racer slot: the racer's root, its samples and the nodes posed on playback.
  struct Racers {
    engine::Ref<engine::SceneObject> racer;
    PoseSamples<RacerPositions> racerPosition;
    std::vector<engine::Ref<engine::SceneObject>> vehicleWheels;
    engine::Ref<engine::SceneObject> motorbikeChassis;
  };

  static engine::Ref<ReplayManager> instance;
  static ReplayManager* Instance() { return instance.Get(); }

  static void Describe(engine::Fields& f);

  std::vector<Racers> racers = std::vector<Racers>(kMaxRacers);
  bool record = false;
  bool play = false;
  int progress = 0;
  int maxProgress = 0;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFixedStep() override;

  void AddRacers(const std::vector<Statistics*>& allRacers);
  void ViewReplay();
  void AdjustSpeed(int s);
  void PauseReplay();
  void RestartReplay();
  void ExitReplay();
  int GetMaxProgress() const;
  void DisableRacerComponents();

  int speed() const { return speed_; }

 private:
  void RecordStep();
  void PlayStep();
  static void Pose(Racers& slot, const RacerPositions& sample);

  int speed_ = 1;
};

}  // namespace moltarra
