/*
 * Lists the collider in the physics world while it is enabled, and turns world points into node
 * units for the shape's test.
 */
#include "platform/ui/Collider2D.h"

#include "platform/core/Node.h"
#include "platform/ui/Physics2D.h"

namespace engine::ui {

void Collider2D::OnEnable() { Physics2D::World().Add(*this); }
void Collider2D::OnDisable() { Physics2D::World().Remove(*this); }

bool Collider2D::OverlapPoint(glm::vec2 worldPoint) const {
  // The 2D point has no depth, so it takes the node's.
  const glm::vec3 onPlane{worldPoint, node().position().z};
  return ContainsLocal(glm::vec2(node().ToLocalPoint(onPlane)));
}

glm::vec3 Collider2D::worldCenter() const { return node().ToWorldPoint(glm::vec3(offset, 0)); }

}  // namespace engine::ui
