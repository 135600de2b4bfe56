#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Object.h"

namespace engine {
class Node;
class SceneObject;
}  // namespace engine

namespace moltarra {

// The marker nodes of a track container in hierarchy order: depth first, a parent
// before its children, siblings in their order. Inactive nodes and everything below
// them are left out.
std::vector<engine::Node*> ActiveNodesBelow(engine::Node& container);
// The same with the container's own node first (when it is active).
std::vector<engine::Node*> ActiveNodesOf(engine::Node& container);

// A container's list of its active nodes (its own node first) with the nodes below it named
// by number in hierarchy order, zero-padded ("000", "001", ... or "01", "02", ...). Containers
// do this every frame; the nodes are only looked over again after something changed in the
// container's part of the hierarchy, and a name is only set when it differs.
class NumberedNodes {
 public:
  NumberedNodes(size_t firstNumber, int digits) : firstNumber_(firstNumber), digits_(digits) {}
  void Update(engine::Node& container, std::vector<engine::Ref<engine::SceneObject>>& list);

 private:
  size_t firstNumber_;
  int digits_;
  bool current_ = false;
  uint32_t treeSeen_ = 0;
  size_t listed_ = 0;
};

}  // namespace moltarra
