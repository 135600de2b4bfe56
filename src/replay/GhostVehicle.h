#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "replay/PoseSamples.h"

namespace moltarra {

// The time trial's ghost. On the player's vehicle it records the lap in progress, one
// pose per fixed step, and keeps the best lap; on the see-through copy it rides a
// recording back and removes the copy when the recording is used up.
class GhostVehicle : public engine::Component {
 public:
  // One recorded pose of the vehicle.
  struct VehiclePositions : PoseSample {
    VehiclePositions() = default;
    VehiclePositions(const glm::vec3& newPos, const glm::quat& newRot, const glm::vec3& newWheelRot,
                     const glm::vec3& newChassisRot)
        : PoseSample{newPos, newRot, newWheelRot, newChassisRot} {}
  };
  using Samples = PoseSamples<VehiclePositions>;

  static void Describe(engine::Fields& f);

  Samples vehiclePosition;
  Samples vehiclePositionCache;
  std::vector<engine::Ref<engine::SceneObject>> vehicleWheels;
  engine::Ref<engine::SceneObject> motorbikeChassis;
  bool record = false;
  bool play = false;

  void OnStart() override;
  void OnFixedStep() override;

  // The lap just finished becomes the best lap.
  void CacheValues();
  // The best lap is put back as the lap to ride (nothing happens without one).
  void UseCachedValues();
  void ClearValues();

  // Makes this copy ride what the recorder has chosen, from its start (the samples are shared).
  void RideFrom(const GhostVehicle& recorder);

  int progress() const { return progress_; }

 private:
  void FindParts();
  void RecordStep();
  void RideStep();

  int progress_ = 0;
};

}  // namespace moltarra
