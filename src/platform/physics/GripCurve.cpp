/*
 * Maps a tyre's slip to a friction coefficient along two joined curves and a flat tail.
 */
#include "platform/physics/GripCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

void GripCurve::Describe(Fields& fields) {
  fields.Add("peakSlip", &GripCurve::peakSlip)
      .Add("peakGrip", &GripCurve::peakGrip)
      .Add("slideSlip", &GripCurve::slideSlip)
      .Add("slideGrip", &GripCurve::slideGrip)
      .Add("stiffness", &GripCurve::stiffness);
}

float GripCurve::Evaluate(float slip) const {
  slip = std::abs(slip);
  float value;
  if (peakSlip > 0 && slip < peakSlip) {
    // Steep at first, flat at the peak.
    float t = slip / peakSlip;
    // Half of peakSlip gives 0.5 * 1.5 = 0.75 of peakGrip.
    value = peakGrip * t * (2 - t);
  } else if (slip < slideSlip) {
    // The divisor is positive in this branch; with the defaults, slip 0.6 gives t 0.5 and value
    // 0.75.
    float t = (slip - peakSlip) / (slideSlip - peakSlip);
    float smooth = t * t * (3 - 2 * t);
    value = peakGrip + (slideGrip - peakGrip) * smooth;
  } else {
    value = slideGrip;
  }
  return std::max(0.0f, value * stiffness);
}

}  // namespace engine
