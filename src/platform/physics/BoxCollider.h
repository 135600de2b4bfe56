#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// A box of `size` (full edge lengths in the object's space) around `center`.
class BoxCollider final : public Collider {
 public:
  static void Describe(Fields& fields);

  const glm::vec3& size() const { return size_; }
  void SetSize(const glm::vec3& size);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool moving) override;

 private:
  glm::vec3 size_{1.0f};
};

}  // namespace engine
