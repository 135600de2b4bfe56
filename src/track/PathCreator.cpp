#include "track/PathCreator.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Formats.h"
#include "track/TrackNodes.h"

namespace moltarra {

MOLTARRA_COMPONENT(PathCreator);

void PathCreator::Describe(engine::Fields& f) { f.Add("nodes", &PathCreator::nodes); }

void PathCreator::OnFrame() {
  auto all = ActiveNodesOf(node());
  nodes.clear();
  for (engine::Node* n : all) nodes.emplace_back(&n->object());
  for (size_t k = 1; k < all.size(); ++k) {
    all[k]->object().SetName(engine::math::FormatThreeDigits(static_cast<int>(k - 1)));
  }
}

}  // namespace moltarra
