/*
 * Ties a collider's life to the physics world: enabling adds it, disabling or destroying it takes
 * it out, and a changed shape value is passed on while it is registered. Adding goes through
 * Current; removing and reshaping go through Existing and are skipped when that gives no world.
 */
#include "platform/physics/Collider.h"

#include "platform/core/ComponentRegistry.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

MOLTARRA_COMPONENT_BASE(Collider);

Collider::Collider() = default;

Collider::~Collider() {
  if (!registered_) return;
  if (PhysicsWorld* world = PhysicsWorld::Existing()) world->Remove(*this);
}

void Collider::Describe(Fields& fields) {
  fields.Add("isTrigger", &Collider::isTrigger_)
      .Add("material", &Collider::material_)
      .Add("center", &Collider::center_);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
  center_ = center;
  ShapeChanged();
}

void Collider::OnEnable() { PhysicsWorld::Current().Add(*this); }

void Collider::OnDisable() {
  if (PhysicsWorld* world = PhysicsWorld::Existing()) world->Remove(*this);
}

int Collider::TriangleOf(int, int) const { return -1; }

void Collider::ShapeChanged() {
  if (registered_) {
    if (PhysicsWorld* world = PhysicsWorld::Existing()) world->Reshape(*this);
  }
  // Set even while unregistered, when no world is told of the change.
  shapeDirty_ = true;
}

void Collider::ReleaseShape() {
  // Out of the world first, then the collision objects before the shape, because Bullet's objects
  // hold a plain pointer to their shape.
  if (registered_) {
    if (PhysicsWorld* world = PhysicsWorld::Existing()) world->Remove(*this);
  }
  pieces_.clear();
  object_.reset();
  shape_.reset();
}

}  // namespace engine
