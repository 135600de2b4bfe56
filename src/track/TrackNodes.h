#pragma once
#include <vector>

namespace engine {
class Node;
}

namespace moltarra {

// The marker nodes of a track container in hierarchy order: depth first, a parent
// before its children, siblings in their order. Inactive nodes and everything below
// them are left out.
std::vector<engine::Node*> ActiveNodesBelow(engine::Node& container);
// The same with the container's own node first (when it is active).
std::vector<engine::Node*> ActiveNodesOf(engine::Node& container);

}  // namespace moltarra
