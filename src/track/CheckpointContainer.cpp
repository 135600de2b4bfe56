/*
 * Renames checkpoint objects after their type and remembers that pass so later ones can be
 * skipped. NameCheckpoints runs at creation and on every frame, and NamesStillHold lets it return
 * early until the tree's change count, the list's length or a remembered kind differs.
 */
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
  if (NamesStillHold()) return;
  auto all = ActiveNodesOf(node());
  checkpoints.clear();
  kinds_.clear();
  for (engine::Node* n : all) checkpoints.emplace_back(&n->object());
  // Entry 0 is the container's own node, so naming starts at 1 and the container keeps its name.
  for (size_t k = 1; k < all.size(); ++k) {
    engine::SceneObject& marker = all[k]->object();
    auto* checkpoint = marker.GetComponent<Checkpoint>();
    if (!checkpoint) continue;
    marker.SetName(checkpoint->checkpointType == Checkpoint::CheckpointType::TimeCheckpoint
                       ? "Checkpoint(TimeCheckpoint)"
                       : "Checkpoint(SpeedTrap)");
    kinds_.emplace_back(checkpoint, static_cast<int>(checkpoint->checkpointType));
  }
  // After the renaming above, which counts as a change too.
  named_ = true;
  treeSeen_ = node().treeChanges();
  listed_ = checkpoints.size();
}

bool CheckpointContainer::NamesStillHold() const {
  if (!named_ || treeSeen_ != node().treeChanges() || listed_ != checkpoints.size()) return false;
  for (const auto& [checkpoint, kind] : kinds_) {
    // An emptied reference forces a new pass too, and is tested first because the kind is read
    // through it.
    if (!checkpoint || static_cast<int>(checkpoint->checkpointType) != kind) return false;
  }
  return true;
}

}  // namespace moltarra
