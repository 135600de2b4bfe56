/*
 * Builds quaternion rotations from angles, axes and directions, reads angles back out of them, and
 * does the related vector work. Euler and EulerMatrix are two halves of one convention, roll
 * first, then pitch, then yaw, and must change together. Public angles are in degrees, with double
 * precision inside where angles are measured. Degenerate input is mostly answered with the
 * identity or a zero vector, and several functions test for that exact zero from Normalized.
 */
#include "platform/math/Rotation.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Numbers.h"

namespace engine::math {

namespace {

constexpr double kRad2DegD = 180.0 / 3.14159265358979323846;

// An angle in degrees wrapped into 0..360, with 360 itself read as 0. The angles read back from a
// rotation lie in -180..180, where the remainder is the angle itself: the costly fmod is left for the rest.
float WrapDegrees(double degrees) {
  double wrapped = std::fabs(degrees) < 360.0 ? degrees : std::fmod(degrees, 360.0);
  // fmod keeps the sign of its first argument, so negative angles need one more turn.
  if (wrapped < 0.0) wrapped += 360.0;
  const auto result = static_cast<float>(wrapped);
  // A tiny negative angle such as -1e-9 becomes 359.999999999, which rounds to 360 as a float; it
  // is read as 0 to keep the result below 360.
  return result >= 360.0f ? 0.0f : result;
}

glm::quat NormalizedOrIdentity(const glm::quat& q) {
  const float length = glm::length(q);
  // The negated test also catches a NaN length. glm's constructor takes w first, so this is the
  // identity.
  if (!(length > 0.0f) || !std::isfinite(length)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  return q / length;
}

// A unit vector square to the unit vector v.
glm::vec3 AnyPerpendicular(const glm::vec3& v) {
  glm::vec3 candidate = glm::cross(v, kRight);
  // The first cross product vanishes when v lies along kRight; kUp cannot be parallel to v in that
  // case.
  if (glm::dot(candidate, candidate) < 1e-6f) candidate = glm::cross(v, kUp);
  return glm::normalize(candidate);
}

}  // namespace

glm::quat Euler(const glm::vec3& degrees) {
  const glm::quat qx = glm::angleAxis(degrees.x * kDeg2Rad, kRight);
  const glm::quat qy = glm::angleAxis(degrees.y * kDeg2Rad, kUp);
  const glm::quat qz = glm::angleAxis(degrees.z * kDeg2Rad, kForward);
  // The rightmost factor acts first: roll about kForward, then pitch about kRight, then yaw about
  // kUp.
  return qy * qx * qz;
}

namespace {

// For R = Ry(y) Rx(x) Rz(z): R[1][2] = -sin x, (R[1][0], R[1][1]) = cos x (sin z, cos z),
// (R[0][2], R[2][2]) = cos x (sin y, cos y) with R[row][column].
struct EulerMatrix {
  // cosX is a length and never negative, so pitch is read within -90..90. A pitch of 100 comes
  // back as pitch 80 with yaw and roll 180, which is the same rotation.
  explicit EulerMatrix(const glm::quat& rotation)
      : m(glm::mat3_cast(glm::dquat(NormalizedOrIdentity(rotation)))),
        sinX(-at(1, 2)),
        cosX(std::hypot(at(1, 0), at(1, 1))) {}
  double at(int row, int column) const { return m[column][row]; }  // glm is column-major
  // False when looking almost straight up or down, where the elements that normally give yaw and
  // roll shrink to noise.
  bool level() const { return cosX > 1e-6; }

  // Has to stay declared before sinX and cosX: members are initialised in declaration order, and
  // both read m through at().
  glm::dmat3 m;
  double sinX;
  double cosX;
};

// Near vertical, yaw and roll turn about the same line and just their difference or sum can be
// read. All of it goes to yaw: pitch 90, yaw 50, roll 20 reads as yaw 30, and RollRadians gives 0
// to match.
double YawRadians(const EulerMatrix& e) {
  if (e.level()) return std::atan2(e.at(0, 2), e.at(2, 2));
  // Looking straight down row 0 is (cos(y - z), sin(y - z), 0); straight up (cos(y + z), -sin(y + z), 0).
  if (e.sinX > 0.0) return std::atan2(e.at(0, 1), e.at(0, 0));
  return std::atan2(-e.at(0, 1), e.at(0, 0));
}

double RollRadians(const EulerMatrix& e) { return e.level() ? std::atan2(e.at(1, 0), e.at(1, 1)) : 0.0; }

}  // namespace

glm::vec3 ToEuler(const glm::quat& rotation) {
  const EulerMatrix e(rotation);
  // atan2 stays accurate near 90 degrees, where an arcsine loses digits. Upward pitch is negative
  // here and wraps, so 10 degrees up reads as 350.
  const double x = std::atan2(e.sinX, e.cosX);
  return {WrapDegrees(x * kRad2DegD), WrapDegrees(YawRadians(e) * kRad2DegD), WrapDegrees(RollRadians(e) * kRad2DegD)};
}

float YawOf(const glm::quat& rotation) { return WrapDegrees(YawRadians(EulerMatrix(rotation)) * kRad2DegD); }

float RollOf(const glm::quat& rotation) { return WrapDegrees(RollRadians(EulerMatrix(rotation)) * kRad2DegD); }

glm::vec2 PitchAndYawOf(const glm::quat& rotation) {
  const EulerMatrix e(rotation);
  const double x = std::atan2(e.sinX, e.cosX);
  return {WrapDegrees(x * kRad2DegD), WrapDegrees(YawRadians(e) * kRad2DegD)};
}

// The look direction is kept, since roll acts first and about kForward itself. Looking straight up
// or down, the roll is already folded into yaw and the rotation stays as it was.
glm::quat WithoutRoll(const glm::quat& rotation) {
  const glm::vec2 level = PitchAndYawOf(rotation);
  return Euler({level.x, level.y, 0.0f});
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
  const float length = glm::length(axis);
  // The axis may have any positive length; a zero axis gives no turn.
  if (!(length > 0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  return glm::angleAxis(degrees * kDeg2Rad, axis / length);
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  const glm::vec3 f = Normalized(forward);
  if (f == glm::vec3(0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 side = glm::cross(up, f);
  // up is zero or parallel to forward, so it cannot fix the roll; the direct turn from kForward is
  // used instead.
  if (glm::dot(side, side) < 1e-10f) return FromToRotation(kForward, f);
  const glm::vec3 right = glm::normalize(side);
  const glm::vec3 trueUp = glm::cross(f, right);
  // The columns are the images of the three axes. The cross product order above makes them
  // right-handed, as quat_cast needs a pure rotation.
  return NormalizedOrIdentity(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
  const glm::vec3 a = Normalized(from);
  const glm::vec3 b = Normalized(to);
  if (a == glm::vec3(0.0f) || b == glm::vec3(0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const float cosine = glm::dot(a, b);
  // For opposite vectors the cross product vanishes and gives no axis, so a half turn about some
  // perpendicular is chosen.
  if (cosine < -1.0f + 1e-6f) return glm::angleAxis(kPi, AnyPerpendicular(a));
  const glm::vec3 axis = glm::cross(a, b);
  // This quaternion is the wanted one scaled by twice the cosine of half the angle, so normalising
  // halves the angle without trigonometry. At 90 degrees, w = 1 and a unit axis become w = 0.7071,
  // the cosine of 45.
  return NormalizedOrIdentity(glm::quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) { return SlerpUnclamped(a, b, Saturate(t)); }

glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
  // glm::slerp flips b when the dot product is negative: the shorter way.
  return NormalizedOrIdentity(glm::slerp(NormalizedOrIdentity(a), NormalizedOrIdentity(b), t));
}

float Angle(const glm::quat& a, const glm::quat& b) {
  const glm::dquat delta = glm::dquat(glm::conjugate(NormalizedOrIdentity(a))) * glm::dquat(NormalizedOrIdentity(b));
  const double vectorLength = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  // q and -q are the same rotation, so the sign of w is dropped and the result lies in 0..180.
  // atan2 keeps small angles exact where an arccosine would not.
  return static_cast<float>(2.0 * std::atan2(vectorLength, std::fabs(delta.w)) * kRad2DegD);
}

glm::quat TurnTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // With 90 degrees to go and maxDegrees 30, t is 1/3; the limit of 1 stops the turn at to.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

glm::quat Inverse(const glm::quat& rotation) {
  const float lengthSquared = glm::dot(rotation, rotation);
  if (!(lengthSquared > 0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // Dividing by the squared length makes this the true inverse for quaternions that are not unit
  // length too.
  return glm::conjugate(rotation) / lengthSquared;
}

float AngleBetween(const glm::vec3& a, const glm::vec3& b) {
  if (a == glm::vec3(0.0f) || b == glm::vec3(0.0f)) return 0.0f;
  const glm::dvec3 da(a);
  const glm::dvec3 db(b);
  // Both arguments scale with the two lengths, which cancel, so the vectors need not be
  // normalised.
  return static_cast<float>(std::atan2(glm::length(glm::cross(da, db)), glm::dot(da, db)) * kRad2DegD);
}

float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
  // Positive when the turn from one to the other runs about axis. Sign(0) is +1, so opposite
  // vectors give 180, not -180.
  return AngleBetween(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal) { return v - Project(v, planeNormal); }

glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal) {
  const float lengthSquared = glm::dot(onNormal, onNormal);
  // A zero normal projects to zero, which makes ProjectOnPlane return v unchanged.
  if (!(lengthSquared > 0.0f)) return glm::vec3(0.0f);
  return onNormal * (glm::dot(v, onNormal) / lengthSquared);
}

glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
  // A negative limit counts as 0.
  const float maxClamped = std::max(0.0f, maxLength);
  if (glm::dot(v, v) <= maxClamped * maxClamped) return v;
  return Normalized(v) * maxClamped;
}

glm::vec3 StepTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
  const glm::vec3 toTarget = target - current;
  const float distance = glm::length(toTarget);
  // The zero test matters for a negative maxDistance, where the division below would otherwise be
  // 0 / 0.
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + toTarget / distance * maxDistance;
}

float Distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(b - a); }

glm::vec3 Normalized(const glm::vec3& v) {
  const float length = glm::length(v);
  // Vectors no longer than 1e-5 count as having no direction.
  if (!(length > 1e-5f) || !std::isfinite(length)) return glm::vec3(0.0f);
  return v / length;
}

glm::vec3 LerpVec(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * Saturate(t); }

// Turns the direction and interpolates the length separately: halfway from (2, 0, 0) to (0, 4, 0)
// lies at 45 degrees with length 3.
glm::vec3 SlerpVec(const glm::vec3& a, const glm::vec3& b, float t) {
  t = Saturate(t);
  const glm::vec3 dirA = Normalized(a);
  const glm::vec3 dirB = Normalized(b);
  if (dirA == glm::vec3(0.0f) || dirB == glm::vec3(0.0f)) return LerpVec(a, b, t);
  const float length = Lerp(glm::length(a), glm::length(b), t);
  const float angle = AngleBetween(dirA, dirB);
  glm::vec3 axis = glm::cross(dirA, dirB);
  // Parallel directions give no usable axis. Pointing the same way, just the length changes;
  // pointing opposite ways, the turn goes about a perpendicular.
  if (glm::dot(axis, axis) < 1e-12f) {
    if (glm::dot(dirA, dirB) > 0.0f) return dirA * length;
    axis = AnyPerpendicular(dirA);
  }
  return AngleAxis(angle * t, axis) * dirA * length;
}

}  // namespace engine::math
