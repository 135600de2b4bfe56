#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// A trigger volume below the checkpoint container: a speed trap or a time checkpoint.
class Checkpoint : public engine::Component {
 public:
  enum class CheckpointType { Speedtrap = 0, TimeCheckpoint = 1 };

  static void Describe(engine::Fields& f);

  CheckpointType checkpointType = CheckpointType::Speedtrap;
  float timeToAdd = 10;
};

}  // namespace moltarra

MOLTARRA_ENUM_NAMES(moltarra::Checkpoint::CheckpointType, "Speedtrap", "TimeCheckpoint");
