/*
 * Scalar maths for interpolation, wrapping, angles, noise, spring smoothing and rounding. The
 * angle functions turn their problem into a linear one by taking the shortest turn from
 * DeltaAngle, and so may return angles outside 0..360. Nothing is stored here; the spring's
 * velocity belongs to the caller.
 */
#include "platform/math/Numbers.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::math {

float Saturate(float x) { return Clamp(x, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Saturate(t); }

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float v) {
  // Avoids dividing by zero. Reversed bounds work: from 10 to 0, v = 2 gives -8 / -10 = 0.8.
  if (a == b) return 0.0f;
  return Saturate((v - a) / (b - a));
}

float Sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }

float Repeat(float t, float length) {
  // Written as a negation so that a NaN length is caught too.
  if (!(length > 0.0f)) return 0.0f;
  // Floor makes negative t wrap upwards: -30 in 360 gives -30 + 360 = 330. The clamp removes
  // rounding error at the ends, so the result can equal length.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  const float wrapped = Repeat(t, length * 2.0f);
  // With length 5, t = 7 wraps to 7 in 0..10 and gives 5 - 2 = 3, on the way back down.
  return length - std::fabs(wrapped - length);
}

float PingPong(float value, float min, float max) { return PingPong(value, max - min) + min; }

float StepTowards(float current, float target, float maxDelta) {
  // Returns target itself, so callers can test for arrival with ==.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float DeltaAngle(float a, float b) {
  // From 10 to 350 this is 340, which becomes -20 below; from 350 to 10 it is 20 at once.
  float delta = Repeat(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Saturate(t); }

float StepTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  // The step is not wrapped: from 350 towards 10 by at most 15 gives 365.
  return StepTowards(current, current + delta, maxDelta);
}

bool NearlyEqual(float a, float b) {
  const float scale = std::fmax(std::fabs(a), std::fabs(b));
  // The absolute floor is needed because the comparison is strict: for 0 and 0 the relative part
  // is 0, and 0 < 0 would fail.
  const float tolerance = std::fmax(1e-6f * scale, std::numeric_limits<float>::denorm_min() * 8.0f);
  return std::fabs(b - a) < tolerance;
}

namespace {

// Integer hash of a lattice point (a 32-bit finaliser); replaces the usual
// permutation table so the noise needs no shared data.
uint32_t HashLatticePoint(int64_t ix, int64_t iy) {
  uint32_t h = static_cast<uint32_t>(ix) * 0x8da6b343u ^ static_cast<uint32_t>(iy) * 0xd8163841u ^
               static_cast<uint32_t>(ix >> 32) * 0xcb1ab31fu ^ static_cast<uint32_t>(iy >> 32) * 0x165667b1u;
  // Gradient reads just the lowest three bits. Multiplying carries changes upwards only, so these
  // shifts bring the high bits back down.
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// Dot product of one of eight lattice gradients with the offset (dx, dy).
double Gradient(uint32_t hash, double dx, double dy) {
  switch (hash & 7u) {
    case 0:
      return dx + dy;
    case 1:
      return -dx + dy;
    case 2:
      return dx - dy;
    case 3:
      return -dx - dy;
    case 4:
      return dx;
    case 5:
      return -dx;
    case 6:
      return dy;
    default:
      return -dy;
  }
}

// Runs from 0 to 1 with zero slope and curvature at both ends, so neighbouring cells join without
// a crease.
double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

double Mix(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

float Perlin(float x, float y) {
  // Converting NaN or infinity to an integer below would be undefined.
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const double cellX = std::floor(static_cast<double>(x));
  const double cellY = std::floor(static_cast<double>(y));
  const double fx = x - cellX;
  const double fy = y - cellY;
  const auto ix = static_cast<int64_t>(cellX);
  const auto iy = static_cast<int64_t>(cellY);
  const double n00 = Gradient(HashLatticePoint(ix, iy), fx, fy);
  // Offsets are measured from each corner itself, hence the 1.0 taken off for the far ones.
  const double n10 = Gradient(HashLatticePoint(ix + 1, iy), fx - 1.0, fy);
  const double n01 = Gradient(HashLatticePoint(ix, iy + 1), fx, fy - 1.0);
  const double n11 = Gradient(HashLatticePoint(ix + 1, iy + 1), fx - 1.0, fy - 1.0);
  const double u = Fade(fx);
  const double v = Fade(fy);
  const double noise = Mix(Mix(n00, n10, u), Mix(n01, n11, u), v);  // about -1..1
  return static_cast<float>(Clamp(0.5 + 0.5 * noise, 0.0, 1.0));
}

float SmoothApproach(float current, float goal, float& velocity, float smoothTime, float dt) {
  const float time = std::fmax(0.0001f, smoothTime);
  const float omega = 2.0f / time;
  const float x = omega * dt;
  // Approximates exp(-x) without calling exp: x = 1 gives 1 / 2.715, about 0.368.
  const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - goal;
  // Must be computed before velocity is overwritten, as it uses the old speed.
  const float spring = (velocity + omega * change) * dt;
  velocity = (velocity - omega * spring) * k;
  float out = goal + (change + spring) * k;
  // True when the step has passed goal from either side; stopping there keeps the spring from
  // swinging back.
  if ((goal - current > 0.0f) == (out > goal)) {
    out = goal;
    velocity = 0.0f;
  }
  return out;
}

float SmoothApproachAngle(float current, float goal, float& velocity, float smoothTime, float dt) {
  return SmoothApproach(current, current + DeltaAngle(current, goal), velocity, smoothTime, dt);
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double below = std::floor(value);
  const double fraction = value - below;  // exact for every double
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1.0;
  // Reached on exact halves. For -2.5, below is -3 and odd, so the result is -2.
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

int RoundHalfEvenInt(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = RoundHalfEven(value);
  // The limits are applied before the cast, which is undefined outside the int range; infinities
  // end up here too.
  if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(rounded);
}

double RoundHalfEvenTo(double value, int decimals) {
  const double scale = std::pow(10.0, Clamp(decimals, 0, 15));
  const double scaled = value * scale;
  // If scaling overflows, the value is returned unrounded.
  if (!std::isfinite(scaled)) return value;
  return RoundHalfEven(scaled) / scale;
}

}  // namespace engine::math
