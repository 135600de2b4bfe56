/*
 * Finds the other side's object and body through its collider at each call, so otherCollider must
 * be set and still alive.
 */
#include "platform/physics/PhysicsEvents.h"

#include "platform/physics/Collider.h"

namespace engine {

SceneObject& TriggerEvent::otherObject() const { return otherCollider->object(); }
RigidBody* TriggerEvent::otherRigidBody() const { return otherCollider->body(); }

SceneObject& CollisionEvent::otherObject() const { return otherCollider->object(); }
RigidBody* CollisionEvent::otherRigidBody() const { return otherCollider->body(); }

}  // namespace engine
