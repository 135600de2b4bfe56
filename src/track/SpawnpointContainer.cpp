#include "track/SpawnpointContainer.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Formats.h"
#include "track/TrackNodes.h"

namespace moltarra {

MOLTARRA_COMPONENT(SpawnpointContainer);

void SpawnpointContainer::Describe(engine::Fields& f) {
  f.Add("spawnpoints", &SpawnpointContainer::spawnpoints).Add("spawnpointColor", &SpawnpointContainer::spawnpointColor);
}

void SpawnpointContainer::OnFrame() {
  auto all = ActiveNodesOf(node());
  spawnpoints.clear();
  for (engine::Node* n : all) spawnpoints.emplace_back(&n->object());
  for (size_t k = 1; k < all.size(); ++k) {
    all[k]->object().SetName(engine::math::FormatTwoDigits(static_cast<int>(k)));
  }
}

}  // namespace moltarra
