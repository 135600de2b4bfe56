/*
 * Passes its node and the public spawnpoints list to numbering_ every frame, counting from 1 in
 * two digits, so the first slot is "01".
 */
#include "track/SpawnpointContainer.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "track/TrackNodes.h"

namespace moltarra {

MOLTARRA_COMPONENT(SpawnpointContainer);

void SpawnpointContainer::Describe(engine::Fields& f) {
  f.Add("spawnpoints", &SpawnpointContainer::spawnpoints).Add("spawnpointColor", &SpawnpointContainer::spawnpointColor);
}

void SpawnpointContainer::OnFrame() { numbering_.Update(node(), spawnpoints); }

}  // namespace moltarra
