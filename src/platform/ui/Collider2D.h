#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace engine::ui {

// Base of the 2D colliders that the 2D ray cast (and the pointer, under a sprite root)
// hits. Shapes lie in the node's x-y plane, offset from the node.
class Collider2D : public Component {
 public:
  glm::vec2 offset{0.0f};

  void OnEnable() override;
  void OnDisable() override;

  // Whether a world point (on the collider's plane) lies inside.
  bool OverlapPoint(glm::vec2 worldPoint) const;
  // The shape's centre in world units.
  glm::vec3 worldCenter() const;

 protected:
  static void DescribeCollider(Fields& f) { f.Add("offset", &Collider2D::offset); }
  // The test in the node's own units.
  virtual bool ContainsLocal(glm::vec2 local) const = 0;
};

}  // namespace engine::ui
