#pragma once
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"

namespace engine {

// A height field: `resolution` x `resolution` samples spread over size.x (along +x)
// and size.z (along +z) from the object's origin, which is the field's corner. A
// sample of 0..1 stands for 0..size.y. Samples go row by row: heights[z * resolution + x].
// A height field never moves with a rigid body.
class TerrainCollider final : public Collider {
 public:
  ~TerrainCollider() override;
  static void Describe(Fields& fields);

  // Wrong sizes are refused with an error line (the collider then has no shape).
  void SetHeights(int resolution, const glm::vec3& size, std::vector<float> heights);
  int resolution() const { return resolution_; }
  const glm::vec3& size() const { return size_; }
  const std::shared_ptr<const std::vector<float>>& heights() const { return heights_; }

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool moving) override;

 private:
  bool Valid() const;

  int resolution_ = 0;
  glm::vec3 size_{0.0f};
  std::shared_ptr<const std::vector<float>> heights_;  // shared between copies
  std::vector<float> scaledHeights_;                   // what the Bullet shape reads
};

}  // namespace engine
