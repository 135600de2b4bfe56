#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// Vectors and rotations of the game world: x right, y up, z forward (left-handed).
// The formulas are the standard ones; with these axes a positive rotation about
// up turns forward towards right. Angles are in degrees.
namespace engine::math {

inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};

// --- rotations ---

// Euler angles (x, y, z) in degrees, applied z, then x, then y: q = qy * qx * qz.
glm::quat Euler(const glm::vec3& degrees);
// The Euler angles of a rotation, each in 0..360 (x read back from -90..90, so
// a pitch of 100 comes back as x 80 with y and z turned by 180). At straight up
// or down (x 90 or 270) only y +- z is defined; z is then read as 0.
glm::vec3 ToEuler(const glm::quat& rotation);
// ToEuler(rotation).y and ToEuler(rotation).z alone, to the same bits, for a third of the work.
float YawOf(const glm::quat& rotation);
float RollOf(const glm::quat& rotation);
// ToEuler(rotation).x and ToEuler(rotation).y alone, to the same bits: one reading serves the
// heading and the rotation without its roll.
glm::vec2 PitchAndYawOf(const glm::quat& rotation);
// Euler(ToEuler(rotation) with z 0), to the same bits: the rotation with its roll taken out.
glm::quat WithoutRoll(const glm::quat& rotation);

// Rotation by `degrees` about `axis` (need not be unit length; a zero axis gives identity).
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// The rotation that turns +z to `forward` and +y as close to `up` as it can.
// A zero forward gives identity; a forward along up turns +z straight onto it
// (the shortest rotation).
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);
// The shortest rotation turning direction `from` onto direction `to` (identity for zero vectors).
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
// Spherical interpolation along the shorter way, t clamped to 0..1.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
// The angle of the rotation that takes a to b, 0..180.
float Angle(const glm::quat& a, const glm::quat& b);
// Turns from towards to by at most maxDegrees, never past it.
glm::quat TurnTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
glm::quat Inverse(const glm::quat& rotation);

// --- vectors ---

// Unsigned angle between two directions, 0..180; 0 when either is zero.
float AngleBetween(const glm::vec3& a, const glm::vec3& b);
// AngleBetween, positive when turning from -> to is a positive rotation about axis
// (SignedAngle(kForward, kRight, kUp) == 90).
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
// v without its component along the plane's normal (v itself for a zero normal).
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal);
// The component of v along onNormal (zero for a zero onNormal).
glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal);
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength);
glm::vec3 StepTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
float Distance(const glm::vec3& a, const glm::vec3& b);
// Unit vector along v; vectors shorter than 1e-5 give zero.
glm::vec3 Normalized(const glm::vec3& v);
// a + (b - a) * t with t clamped to 0..1.
glm::vec3 LerpVec(const glm::vec3& a, const glm::vec3& b, float t);
// Turns a towards b through the angle between them while blending the lengths,
// t clamped to 0..1. Opposite directions turn about an axis square to a.
glm::vec3 SlerpVec(const glm::vec3& a, const glm::vec3& b, float t);

}  // namespace engine::math
