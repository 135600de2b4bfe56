/*
 * Makes a Bullet capsule along the chosen axis from the radius, the end-to-end height and the
 * object's scale; each setter calls ShapeChanged, since a shape already built doesn't follow the
 * fields.
 */
#include "platform/physics/CapsuleCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/core/ComponentRegistry.h"

namespace engine {

MOLTARRA_COMPONENT(CapsuleCollider);

void CapsuleCollider::Describe(Fields& fields) {
  fields.Add("radius", &CapsuleCollider::radius_)
      .Add("height", &CapsuleCollider::height_)
      .Add("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
  direction_ = direction;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale, bool) {
  int axis = std::clamp(static_cast<int>(direction_), 0, 2);
  glm::vec3 s = glm::abs(scale);
  // The capsule stays round under uneven scale: the larger of the two scales across the axis sets
  // its radius.
  float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  float radius = std::max(std::abs(radius_) * across, 1e-3f);
  // Bullet wants the length between the cap centres: height 2 and radius 0.5 give 1. A height
  // below the diameter gives 0, which leaves a sphere.
  float straight = std::max(std::abs(height_) * s[axis] - 2 * radius, 0.0f);
  switch (axis) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(radius, straight);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(radius, straight);
    default:
      return std::make_unique<btCapsuleShape>(radius, straight);
  }
}

}  // namespace engine
