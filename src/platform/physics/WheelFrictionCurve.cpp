/*
 * Maps a wheel's slip to grip through two joined curves and a flat tail.
 */
#include "platform/physics/WheelFrictionCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

void WheelFrictionCurve::Describe(Fields& fields) {
  fields.Add("extremumSlip", &WheelFrictionCurve::extremumSlip)
      .Add("extremumValue", &WheelFrictionCurve::extremumValue)
      .Add("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
      .Add("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
      .Add("stiffness", &WheelFrictionCurve::stiffness);
}

float WheelFrictionCurve::Evaluate(float slip) const {
  slip = std::abs(slip);
  float value;
  if (extremumSlip > 0 && slip < extremumSlip) {
    // Steep at first, flat at the peak.
    float t = slip / extremumSlip;
    // With the defaults, slip 0.2 gives t = 0.5 and a value of 0.75, already three quarters of the
    // peak.
    value = extremumValue * t * (2 - t);
  } else if (slip < asymptoteSlip) {
    // Getting here means extremumSlip <= slip < asymptoteSlip, or a non-positive extremumSlip, so
    // the divisor is above zero.
    float t = (slip - extremumSlip) / (asymptoteSlip - extremumSlip);
    float smooth = t * t * (3 - 2 * t);
    value = extremumValue + (asymptoteValue - extremumValue) * smooth;
  } else {
    value = asymptoteValue;
  }
  return std::max(0.0f, value * stiffness);
}

}  // namespace engine
