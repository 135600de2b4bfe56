#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "track/Checkpoint.h"

namespace moltarra {

// Parent of the checkpoints. Every frame it gathers them and names each node below it
// by its kind, "Checkpoint(SpeedTrap)" or "Checkpoint(TimeCheckpoint)": the racers pick
// the checkpoints that count by these names. It looks again only once something below it
// changed or a checkpoint changed its kind.
class CheckpointContainer : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  // The container's own node first, then every active node below it.
  std::vector<engine::Ref<engine::SceneObject>> checkpoints;

  void OnCreate() override { NameCheckpoints(); }
  void OnFrame() override { NameCheckpoints(); }

 private:
  void NameCheckpoints();
  bool NamesStillHold() const;

  bool named_ = false;
  uint32_t treeSeen_ = 0;
  size_t listed_ = 0;
  std::vector<std::pair<engine::Ref<Checkpoint>, int>> kinds_;  // each checkpoint named, by its kind then
};

}  // namespace moltarra
