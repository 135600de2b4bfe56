#pragma once
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Node;

// Where a shape sits in a frame: a point p of the shape lies at position + rotation * (scale * p).
struct ShapeFrame {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1.0f};

  glm::vec3 ToWorldPoint(const glm::vec3& p) const { return position + rotation * (scale * p); }
  // This frame followed by an inner one (the inner frame is expressed in this one).
  ShapeFrame Then(const ShapeFrame& inner) const;
  bool NearlyEquals(const ShapeFrame& other) const;

  // A node's frame seen from an ancestor's position and rotation (the ancestor's
  // scale included), built from the local poses in between; the world frame when
  // the ancestor is null.
  static ShapeFrame Relative(const Node& node, const Node* ancestor);
  // The newest of the local poses Relative reads below the ancestor (Node::localPoseVersion):
  // while it stays, so do they.
  static uint64_t NewestLocalPose(const Node& node, const Node* ancestor);
};

}  // namespace engine
