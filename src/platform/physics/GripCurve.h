#pragma once
#include "platform/core/Fields.h"

namespace engine {

// A tyre's grip against its slip: it rises from 0 to peakGrip at peakSlip,
// falls to slideGrip by slideSlip and stays there. Stiffness scales it all.
struct GripCurve {
  float peakSlip = 0.4f;
  float peakGrip = 1.0f;
  float slideSlip = 0.8f;
  float slideGrip = 0.5f;
  float stiffness = 1.0f;

  static void Describe(Fields& fields);
  // The friction coefficient at a slip (its sign is ignored).
  float Evaluate(float slip) const;
};

}  // namespace engine
