#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/EngineSystem.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

class Collider2D;

struct RayHit2D {
  Collider2D* collider = nullptr;
  glm::vec2 point{0.0f};
  explicit operator bool() const { return collider != nullptr; }
  SceneObject* object() const;
};

// The enabled 2D colliders of the running engine.
class Physics2DWorld : public EngineSystem {
 public:
  void Add(Collider2D& collider);
  void Remove(Collider2D& collider);
  const std::vector<Collider2D*>& colliders() const { return colliders_; }

 private:
  std::vector<Collider2D*> colliders_;
};

// A 2D ray cast at a world point: the colliders that contain the point. When several do,
// the front-most wins: the highest depth of a toolkit widget on the collider's object,
// then the one nearest the viewer (smallest z), then the one enabled last.
class Physics2D {
 public:
  static RayHit2D Raycast(glm::vec2 worldPoint, uint32_t layerMask = ~0u);
  // Like Raycast, among the colliders the filter accepts.
  static RayHit2D Raycast(glm::vec2 worldPoint, const std::function<bool(const Collider2D&)>& filter);
  // Every collider containing the point, front-most first.
  static std::vector<RayHit2D> RaycastAll(glm::vec2 worldPoint, uint32_t layerMask = ~0u);
  static Physics2DWorld& World();
};

}  // namespace engine::ui
