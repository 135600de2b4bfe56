/*
 * Makes a Bullet box shape from full edge lengths and the object's scale; a new size goes through
 * ShapeChanged, since a shape already built doesn't follow the field.
 */
#include "platform/physics/BoxCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/physics/BulletConvert.h"

namespace engine {

MOLTARRA_COMPONENT(BoxCollider);

void BoxCollider::Describe(Fields& fields) { fields.Add("size", &BoxCollider::size_); }

void BoxCollider::SetSize(const glm::vec3& size) {
  size_ = size;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale, bool) {
  constexpr float kThinnest = 1e-3f;
  // Bullet takes half extents: size 2 at scale -3 gives 3. The absolute value accepts mirrored
  // scales, and the floor keeps a flat box from having zero thickness.
  glm::vec3 half = glm::max(glm::abs(size_ * scale) * 0.5f, glm::vec3(kThinnest));
  auto box = std::make_unique<btBoxShape>(bullet::ToBt(half));
  // Bullet rounds a box's corners by its margin; keep it small against thin boxes.
  float smallest = std::min({half.x, half.y, half.z});
  box->setMargin(std::min(0.04f, smallest * 0.2f));
  return box;
}

}  // namespace engine
