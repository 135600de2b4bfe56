#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

// One point where two colliders touch, seen from the receiving side.
struct ContactPoint {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit, pointing from the other collider towards this one
  float separation = 0;    // negative while the two overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A collider met a trigger volume (or, on the trigger's side, something entered it).
// Delivered after the physics step to the components of the collider's object and,
// when the collider moves with a body on another object, of the body's object too.
// The pointers are good for the handler's duration; keep a Ref to hold on to one.
struct TriggerEvent {
  Collider* collider = nullptr;       // the receiving side's collider
  Collider* otherCollider = nullptr;  // the collider it met

  SceneObject& otherObject() const;
  RigidBody* otherRigidBody() const;  // null when the other collider is static
};

// Two solid colliders started touching.
struct CollisionEvent {
  Collider* collider = nullptr;
  Collider* otherCollider = nullptr;
  std::vector<ContactPoint> contacts;
  // This side's velocity minus the other side's, as they met (before the contact acted).
  glm::vec3 relativeVelocity{0.0f};

  SceneObject& otherObject() const;
  RigidBody* otherRigidBody() const;
};

}  // namespace engine
