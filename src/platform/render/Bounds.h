/*
 * Grows, tests and transforms axis-aligned boxes, with the inverted default box standing for
 * "nothing yet".
 */
#pragma once
#include <algorithm>
#include <limits>

#include <glm/glm.hpp>

namespace engine {

// An axis-aligned box. An empty box (min above max) grows from its first point.
struct Bounds {
  // These inverted limits make the first encapsulated point replace both corners, since any
  // ordinary float is below max() and above lowest().
  glm::vec3 min{std::numeric_limits<float>::max()};
  glm::vec3 max{std::numeric_limits<float>::lowest()};

  Bounds() = default;
  Bounds(const glm::vec3& lo, const glm::vec3& hi) : min(lo), max(hi) {}
  static Bounds FromCenterSize(const glm::vec3& center, const glm::vec3& size) {
    return {center - size * 0.5f, center + size * 0.5f};
  }

  bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return empty() ? glm::vec3(0.0f) : max - min; }
  glm::vec3 extents() const { return size() * 0.5f; }

  void Encapsulate(const glm::vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Encapsulate(const Bounds& other) {
    // Taking in an empty box's corners would stretch this one across the whole float range.
    if (other.empty()) return;
    Encapsulate(other.min);
    Encapsulate(other.max);
  }
  bool Contains(const glm::vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
  // The box around this box after a transform.
  Bounds Transformed(const glm::mat4& m) const {
    if (empty()) return {};
    glm::vec3 c = glm::vec3(m * glm::vec4(center(), 1.0f));
    glm::vec3 e = extents();
    // Absolute matrix columns add up the furthest reach on each world axis, whatever the rotation:
    // half extents (1, 1, 1) turned 45 degrees about y reach about 1.41 in x and z.
    glm::vec3 worldExtents =
        glm::abs(glm::vec3(m[0])) * e.x + glm::abs(glm::vec3(m[1])) * e.y + glm::abs(glm::vec3(m[2])) * e.z;
    return {c - worldExtents, c + worldExtents};
  }
};

}  // namespace engine
