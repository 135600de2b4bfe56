#pragma once
#include "platform/core/Fields.h"

namespace engine {

// How a collider's surface grips and bounces. Where two colliders touch, the
// contact uses the average of their values.
struct PhysicsMaterial {
  float friction = 0.6f;
  float bounciness = 0.0f;

  static void Describe(Fields& fields) {
    fields.Add("friction", &PhysicsMaterial::friction).Add("bounciness", &PhysicsMaterial::bounciness);
  }
};

}  // namespace engine
