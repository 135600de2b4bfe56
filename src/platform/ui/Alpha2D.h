#pragma once
#include "platform/core/Component.h"

namespace engine::ui {

// An alpha animator: fades every toolkit widget under its object by alpha (0..1).
// Nested animators multiply.
class Alpha2D : public Component {
 public:
  float alpha = 1.0f;
  static void Describe(Fields& f) { f.Add("alpha", &Alpha2D::alpha); }
};

}  // namespace engine::ui
