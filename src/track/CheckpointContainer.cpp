#include "track/CheckpointContainer.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "track/Checkpoint.h"
#include "track/TrackNodes.h"

namespace moltarra {

MOLTARRA_COMPONENT(CheckpointContainer);

void CheckpointContainer::Describe(engine::Fields& f) { f.Add("checkpoints", &CheckpointContainer::checkpoints); }

void CheckpointContainer::NameCheckpoints() {
  auto all = ActiveNodesOf(node());
  checkpoints.clear();
  for (engine::Node* n : all) checkpoints.emplace_back(&n->object());
  for (size_t k = 1; k < all.size(); ++k) {
    engine::SceneObject& marker = all[k]->object();
    auto* checkpoint = marker.GetComponent<Checkpoint>();
    if (!checkpoint) continue;
    marker.SetName(checkpoint->checkpointType == Checkpoint::CheckpointType::TimeCheckpoint
                       ? "Checkpoint(TimeCheckpoint)"
                       : "Checkpoint(SpeedTrap)");
  }
}

}  // namespace moltarra
