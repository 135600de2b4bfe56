/*
 * Composes nested node poses into one position, rotation and scale. Relative recurses up to the
 * ancestor, then applies each local pose with Then on the way back down. NewestLocalPose climbs
 * the same parents for a version number, so a caller can tell whether a result it kept still
 * holds.
 */
#include "platform/physics/ShapeFrame.h"

#include <algorithm>

#include "platform/core/Node.h"

namespace engine {

ShapeFrame ShapeFrame::Then(const ShapeFrame& inner) const {
  return {ToWorldPoint(inner.position), rotation * inner.rotation, scale * inner.scale};
}

bool ShapeFrame::NearlyEquals(const ShapeFrame& other) const {
  constexpr float kTolerance = 1e-5f;
  auto near = [](const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = glm::abs(a - b);
    return d.x < kTolerance && d.y < kTolerance && d.z < kTolerance;
  };
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped.
  float alignment = glm::abs(glm::dot(rotation, other.rotation));
  return near(position, other.position) && near(scale, other.scale) && alignment > 1 - 1e-6f;
}

ShapeFrame ShapeFrame::Relative(const Node& node, const Node* ancestor) {
  if (!ancestor) return {node.position(), node.rotation(), node.worldScale()};
  if (&node == ancestor || !node.parent()) {
    return {glm::vec3(0.0f), glm::quat(1, 0, 0, 0), ancestor->worldScale()};
  }
  ShapeFrame outer = Relative(*node.parent(), ancestor);
  return outer.Then({node.localPosition(), node.localRotation(), node.localScale()});
}

uint64_t ShapeFrame::NewestLocalPose(const Node& node, const Node* ancestor) {
  uint64_t newest = 0;
  for (const Node* n = &node; n && n != ancestor; n = n->parent()) newest = std::max(newest, n->localPoseVersion());
  return newest;
}

}  // namespace engine
