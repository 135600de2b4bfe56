#include "track/TrackNodes.h"

#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"

namespace moltarra {

namespace {
void CollectActive(engine::Node& node, std::vector<engine::Node*>& out) {
  for (engine::Node* child : node.children()) {
    if (!child->object().activeOwn()) continue;
    out.push_back(child);
    CollectActive(*child, out);
  }
}
}  // namespace

std::vector<engine::Node*> ActiveNodesBelow(engine::Node& container) {
  std::vector<engine::Node*> out;
  if (container.object().activeInTree()) CollectActive(container, out);
  return out;
}

std::vector<engine::Node*> ActiveNodesOf(engine::Node& container) {
  std::vector<engine::Node*> out;
  if (!container.object().activeInTree()) return out;
  out.push_back(&container);
  CollectActive(container, out);
  return out;
}

}  // namespace moltarra
