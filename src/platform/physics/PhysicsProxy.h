#pragma once

class btCollisionObject;

namespace engine {

class Collider;
class RigidBody;

// What one Bullet collision object stands for; kept in the object's user pointer.
struct PhysicsProxy {
  enum class Kind { StaticSolid, StaticTrigger, Body, BodyTrigger };
  Kind kind = Kind::StaticSolid;
  Collider* collider = nullptr;  // null for a body's compound of solid colliders
  RigidBody* body = nullptr;     // the body it moves with; null for static colliders
  int layer = 0;
  bool empty = false;     // a body without solid colliders: it touches nothing
  bool onWheels = false;  // the body (or the body carrying it) stood on all its wheels at the last step

  bool trigger() const { return kind == Kind::StaticTrigger || kind == Kind::BodyTrigger; }
  bool moving() const { return body != nullptr; }
};

const PhysicsProxy* ProxyOf(const btCollisionObject* object);
// The collider behind a contact or ray hit on that object; for a body, index is
// the child of its compound shape. Null when there is none.
Collider* ColliderAt(const btCollisionObject* object, int index);

}  // namespace engine
