#pragma once
#include <type_traits>

// Scalar helpers of the game world. Angles are in degrees unless a name says otherwise.
namespace engine::math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// The type of the value decides; the bounds follow it, so Clamp(speed, 0, 1)
// clamps a float and Clamp(index, 0, count - 1) an int.
template <class T>
constexpr T Clamp(T x, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
  if (x < lo) return lo;
  if (x > hi) return hi;
  return x;
}

float Saturate(float x);

// a + (b - a) * t with t clamped to 0..1.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where v lies between a and b, clamped to 0..1; 0 when a equals b.
float InverseLerp(float a, float b, float v);

// -1 for negative x, else +1 (also for 0).
float Sign(float x);

// t wrapped into 0..length (t - floor(t / length) * length). A length of 0 or
// less has no range to wrap into and gives 0.
float Repeat(float t, float length);
// Triangle wave: 0 at t = 0, length at t = length, 0 again at 2 * length.
float PingPong(float t, float length);
// The same wave running from min (at value 0) to max (at value max - min) and back.
float PingPong(float value, float min, float max);

// Moves current towards target by at most maxDelta, never past it.
float StepTowards(float current, float target, float maxDelta);

// Shortest signed turn from angle a to angle b, in -180..180 (180 rather than -180).
float DeltaAngle(float a, float b);
float LerpAngle(float a, float b, float t);
float StepTowardsAngle(float current, float target, float maxDelta);

// Equal up to a relative 1e-6 (or an absolute hair above zero near 0).
bool NearlyEqual(float a, float b);

// Smooth 2D gradient noise of about 0..1, exactly 0.5 on whole-number points.
// A pure function of (x, y): the same point gives the same value in every run.
float Perlin(float x, float y);

// Critically damped spring towards goal, without a speed limit. velocity is the
// smoother's state and must persist between calls; the result never overshoots goal.
float SmoothApproach(float current, float goal, float& velocity, float smoothTime, float dt);
// SmoothApproach for angles in degrees: heads for goal the shortest way round. The
// result follows current continuously (from 10 towards 350 it goes 10, 5, 0, -5 ...).
float SmoothApproachAngle(float current, float goal, float& velocity, float smoothTime, float dt);

// Nearest whole number; exact halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);
// RoundHalfEven as an int, limited to the int range (NaN gives 0).
int RoundHalfEvenInt(double value);
// Rounds to `decimals` places (0..15) as RoundHalfEven(value * 10^decimals) / 10^decimals.
// The half test is made on the scaled product as computed in double, not on the
// exact decimal expansion of the input: 0.125 and 0.375 are exact binary halves
// (12.5, 37.5) and give 0.12 and 0.38; a near-half whose product lands exactly
// on .5 (0.115 * 100 == 11.5) is treated as a half too, one just off it
// (0.145 * 100 == 14.499999999999998) rounds down.
double RoundHalfEvenTo(double value, int decimals);

}  // namespace engine::math
