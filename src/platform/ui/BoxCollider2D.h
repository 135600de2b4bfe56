#pragma once
#include "platform/ui/Collider2D.h"

namespace engine::ui {

// A rectangle of size around the offset. A size of 0 takes the rectangle of the toolkit
// widget on the same object (1x1 without one).
class BoxCollider2D : public Collider2D {
 public:
  glm::vec2 size{0.0f};
  static void Describe(Fields& f);

 protected:
  bool ContainsLocal(glm::vec2 local) const override;
};

}  // namespace engine::ui
