#pragma once
#include "platform/ui/Collider2D.h"

namespace engine::ui {

// A circle of radius (in the node's units) around the offset.
class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  static void Describe(Fields& f);

 protected:
  bool ContainsLocal(glm::vec2 local) const override;
};

}  // namespace engine::ui
