/*
 * Tests a point against the circle by squared distance, which needs no square root; a point on the
 * rim counts as inside.
 */
#include "platform/ui/CircleCollider2D.h"

#include "platform/core/ComponentRegistry.h"

namespace engine::ui {

MOLTARRA_COMPONENT(CircleCollider2D);

void CircleCollider2D::Describe(Fields& f) {
  DescribeCollider(f);
  f.Add("radius", &CircleCollider2D::radius);
}

bool CircleCollider2D::ContainsLocal(glm::vec2 local) const {
  const glm::vec2 d = local - offset;
  return glm::dot(d, d) <= radius * radius;
}

}  // namespace engine::ui
