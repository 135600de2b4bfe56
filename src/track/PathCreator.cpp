/*
 * Hands the container's node and the public list to numbering_ each frame, which counts from 0 in
 * three digits.
 */
#include "track/PathCreator.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "track/TrackNodes.h"

namespace moltarra {

MOLTARRA_COMPONENT(PathCreator);

void PathCreator::Describe(engine::Fields& f) { f.Add("nodes", &PathCreator::nodes); }

void PathCreator::OnFrame() { numbering_.Update(node(), nodes); }

}  // namespace moltarra
