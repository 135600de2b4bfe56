#pragma once
#include <glm/glm.hpp>

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

// The closest thing a ray met.
struct RayHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0;
  Collider* collider = nullptr;
  SceneObject* object = nullptr;   // the collider's object
  RigidBody* rigidBody = nullptr;  // the body the collider moves with, if any
  int triangleIndex = -1;          // the triangle hit on a triangle mesh, else -1
};

}  // namespace engine
