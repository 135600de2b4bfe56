#pragma once
#include "platform/physics/Collider.h"

namespace engine {

enum class CapsuleDirection { X, Y, Z };

// A capsule along one of the object's axes: `height` from end to end (the two
// half-sphere caps included), `radius` around the axis.
class CapsuleCollider final : public Collider {
 public:
  static void Describe(Fields& fields);

  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  CapsuleDirection direction() const { return direction_; }
  void SetDirection(CapsuleDirection direction);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool moving) override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace engine

MOLTARRA_ENUM_NAMES(engine::CapsuleDirection, "X", "Y", "Z");
