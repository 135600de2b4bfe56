/*
 * Builds a Bullet sphere from a stored radius and the object's scale.
 */
#include "platform/physics/SphereCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/core/ComponentRegistry.h"

namespace engine {

MOLTARRA_COMPONENT(SphereCollider);

void SphereCollider::Describe(Fields& fields) { fields.Add("radius", &SphereCollider::radius_); }

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale, bool) {
  glm::vec3 s = glm::abs(scale);
  // Radius 0.5 at scale (1, -3, 2) gives 1.5; the floor keeps a zero radius or scale from making
  // an empty sphere.
  float radius = std::max(std::abs(radius_) * std::max({s.x, s.y, s.z}), 1e-3f);
  return std::make_unique<btSphereShape>(radius);
}

}  // namespace engine
