#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// Parent of the checkpoints. Every frame it gathers them and names each node below it
// by its kind, "Checkpoint(SpeedTrap)" or "Checkpoint(TimeCheckpoint)": the racers pick
// the checkpoints that count by these names.
class CheckpointContainer : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  // The container's own node first, then every active node below it.
  std::vector<engine::Ref<engine::SceneObject>> checkpoints;

  void OnCreate() override { NameCheckpoints(); }
  void OnFrame() override { NameCheckpoints(); }

 private:
  void NameCheckpoints();
};

}  // namespace moltarra
