/*
 * Leads from a Bullet collision object back to the engine's collider through its user pointer.
 */
#include "platform/physics/PhysicsProxy.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/RigidBody.h"

namespace engine {

const PhysicsProxy* ProxyOf(const btCollisionObject* object) {
  return object ? static_cast<const PhysicsProxy*>(object->getUserPointer()) : nullptr;
}

Collider* ColliderAt(const btCollisionObject* object, int index) {
  const PhysicsProxy* proxy = ProxyOf(object);
  if (!proxy) return nullptr;
  // The index counts only for a proxy without a collider of its own.
  if (proxy->collider) return proxy->collider;
  return proxy->body ? proxy->body->SolidAt(index) : nullptr;
}

}  // namespace engine
