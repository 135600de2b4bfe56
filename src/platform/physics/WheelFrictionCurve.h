#pragma once
#include "platform/core/Fields.h"

namespace engine {

// A tyre's grip against its slip: it rises from 0 to extremumValue at extremumSlip,
// falls to asymptoteValue by asymptoteSlip and stays there. Stiffness scales it all.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;

  static void Describe(Fields& fields);
  // The friction coefficient at a slip (its sign is ignored).
  float Evaluate(float slip) const;
};

}  // namespace engine
