#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// A sphere of `radius` around `center`; it grows with the object's largest scale.
class SphereCollider final : public Collider {
 public:
  static void Describe(Fields& fields);

  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool moving) override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
