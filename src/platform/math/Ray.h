#pragma once
#include <glm/glm.hpp>

namespace engine {

// A half-line from `origin` along the unit vector `direction` (cameras make them
// from screen points; ray casts take them).
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};

  Ray() = default;
  Ray(const glm::vec3& from, const glm::vec3& along)
      : origin(from), direction(glm::length(along) > 0.0f ? glm::normalize(along) : glm::vec3(0, 0, 1)) {}
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
