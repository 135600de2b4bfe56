/*
 * Fixes the rotation conventions, with angles in degrees, and the vector helpers built on them.
 * The first tests settle which way positive angles turn and in what order Euler combines them; the
 * later ones rely on that, building inputs with Euler and comparing results by what they do to a
 * direction or by the angle between rotations. Much of the rest covers inputs with no unique
 * answer: zero vectors, opposite directions, and pitch straight up or down.
 */
#include "platform/math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine::math {
namespace {

constexpr float kTolerance = 1e-4f;

void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares by the angle between the two, in degrees, and not by components, because q and -q are
// the same rotation.
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected, float degrees = 0.01f) {
  EXPECT_LT(Angle(actual, expected), degrees);
}

TEST(Rotation, PositiveYawTurnsForwardTowardsRight) {
  ExpectVecNear(AngleAxis(90, kUp) * kForward, kRight);
  ExpectVecNear(Euler({0, 90, 0}) * kForward, kRight);
  // A yaw of 30 gives (sin 30, 0, cos 30), so x grows towards the right.
  ExpectVecNear(Euler({0, 30, 0}) * kForward, {0.5f, 0, std::sqrt(3.0f) / 2});
  ExpectVecNear(Euler({0, 180, 0}) * kForward, -kForward);
}

TEST(Rotation, PitchAndRollFollowTheSameFormulas) {
  ExpectVecNear(Euler({90, 0, 0}) * kForward, -kUp);  // positive pitch dips the nose
  ExpectVecNear(Euler({0, 0, 90}) * kRight, kUp);
}

TEST(Rotation, EulerAppliesZThenXThenY) {
  const glm::vec3 v{0.3f, -1.2f, 2.0f};
  // The innermost bracket acts first: 50 about forward, then 30 about right, then 40 about up,
  // each about the fixed axes. Swapping any two would give another vector.
  const glm::vec3 stepwise = AngleAxis(40, kUp) * (AngleAxis(30, kRight) * (AngleAxis(50, kForward) * v));
  ExpectVecNear(Euler({30, 40, 50}) * v, stepwise);
}

TEST(Rotation, ToEulerReadsBackEachAngleIn0To360) {
  // Angles come back in 0 to 360, so -30 reads 330. A pitch of 100 tips past straight down and
  // reads as the equal rotation 80, 180, 180.
  const struct {
    glm::vec3 in, out;
  } cases[] = {
      {{10, 20, 30}, {10, 20, 30}},  {{0, -90, 0}, {0, 270, 0}},       {{-30, 0, 0}, {330, 0, 0}},
      {{0, 0, -45}, {0, 0, 315}},    {{45, 180, 270}, {45, 180, 270}}, {{89, 10, 20}, {89, 10, 20}},
      {{0, 360, 0}, {0, 0, 0}},      {{0, 720 + 15, 0}, {0, 15, 0}},   {{-80, -170, -10}, {280, 190, 350}},
      {{100, 0, 0}, {80, 180, 180}}, {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const glm::vec3 angles = ToEuler(Euler(c.in));
    ExpectVecNear(angles, c.out, 2e-3f);
  }
}

TEST(Rotation, ToEulerRoundTripsEveryRotation) {
  for (float x = -170; x < 180; x += 37) {
    for (float y = -350; y < 360; y += 53) {
      for (float z = -175; z < 180; z += 41) {
        const glm::quat q = Euler({x, y, z});
        const glm::vec3 angles = ToEuler(q);
        for (int i = 0; i < 3; ++i) {
          EXPECT_GE(angles[i], 0.0f);
          // The limit is strict: a tiny negative angle plus 360 can round to 360 itself in float
          // and must still come out below it.
          EXPECT_LT(angles[i], 360.0f);
        }
        // The angles may differ from the ones put in, so the rotation they rebuild is compared.
        ExpectSameRotation(Euler(angles), q);
      }
    }
  }
}

TEST(Rotation, ToEulerAtStraightUpAndDownPutsTheTurnInY) {
  // With pitch at 90 either way, yaw and roll turn about the same vertical line and only their sum
  // or difference can be read. {90, 30, 20} equals a yaw of 30 - 20 = 10 with no roll, and {-90,
  // 30, 20} a yaw of 30 + 20 = 50.
  for (const glm::vec3 in :
       {glm::vec3{90, 30, 0}, glm::vec3{90, 30, 20}, glm::vec3{-90, 30, 20}, glm::vec3{270, 0, 70}}) {
    const glm::quat q = Euler(in);
    const glm::vec3 angles = ToEuler(q);
    EXPECT_NEAR(angles.z, 0.0f, kTolerance);
    ExpectSameRotation(Euler(angles), q, 0.05f);
  }
  ExpectVecNear(ToEuler(Euler({90, 30, 0})), {90, 30, 0}, 2e-2f);
  ExpectVecNear(ToEuler(Euler({-90, 30, 0})), {270, 30, 0}, 2e-2f);
}

// The race reads the heading and the roll alone, and takes the roll out, every step; they must
// be the very angles ToEuler gives, or a race would go another way than with the whole reading.
TEST(Rotation, PitchYawRollAndWithoutRollAreToEulersOwnBits) {
  // Starts with quaternions that aren't of unit length, one of them all zero, so the shorter
  // functions must treat these just as ToEuler does.
  std::vector<glm::quat> rotations = {glm::quat(0, 0, 0, 0), glm::quat(2, 0, 0, 0), glm::quat(0.3f, -1.1f, 0.2f, 0.5f)};
  for (float x = -180; x <= 180; x += 15) {
    for (float y = -350; y < 360; y += 47) {
      for (float z = -175; z < 180; z += 35) rotations.push_back(Euler({x, y, z}));
    }
  }
  // Two rotations at straight down and up, where yaw and roll merge, and one a hair beside it,
  // where a different threshold in one function would show.
  for (const glm::vec3 edge : {glm::vec3{90, 30, 20}, glm::vec3{-90, 30, 20}, glm::vec3{89.9999f, 10, 5}}) {
    rotations.push_back(Euler(edge));
  }
  for (const glm::quat& q : rotations) {
    const glm::vec3 angles = ToEuler(q);
    EXPECT_EQ(YawOf(q), angles.y) << q.w << " " << q.x << " " << q.y << " " << q.z;
    EXPECT_EQ(RollOf(q), angles.z) << q.w << " " << q.x << " " << q.y << " " << q.z;
    EXPECT_EQ(PitchAndYawOf(q), glm::vec2(angles.x, angles.y)) << q.w << " " << q.x << " " << q.y << " " << q.z;
    const glm::quat level = Euler({angles.x, angles.y, 0});
    const glm::quat unrolled = WithoutRoll(q);
    // Compares raw components for exact equality, so here even -q in place of q would fail.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(unrolled[i], level[i]) << q.w << " " << q.x << " " << q.y << " " << q.z;
  }
}

TEST(Rotation, AngleAxisWithZeroAxisIsIdentity) {
  // A zero axis can't be normalised; the result is no turn instead of NaN. The next line shows
  // that the axis length doesn't matter.
  ExpectSameRotation(AngleAxis(45, glm::vec3(0)), glm::quat(1, 0, 0, 0));
  ExpectVecNear(AngleAxis(90, glm::vec3(0, 7, 0)) * kForward, kRight);
}

TEST(LookRotation, MapsForwardAndKeepsUpUpward) {
  // The directions aren't of unit length, and none is vertical, so up always keeps a positive y.
  for (const glm::vec3 dir :
       {glm::vec3(1, 1, 0), glm::vec3(0, -1, 1), glm::vec3(3, 0, -4), glm::vec3(-2, 0.5f, 0.1f)}) {
    const glm::quat q = LookRotation(dir);
    const glm::vec3 forward = glm::normalize(dir);
    ExpectVecNear(q * kForward, forward);
    const glm::vec3 up = q * kUp;
    EXPECT_NEAR(glm::dot(up, forward), 0.0f, kTolerance);
    EXPECT_GT(up.y, 0.0f);
    EXPECT_NEAR((q * kRight).y, 0.0f, kTolerance);  // no roll: right stays level
  }
}

TEST(LookRotation, ReadsAsYawAndPitch) {
  ExpectSameRotation(LookRotation(kForward), glm::quat(1, 0, 0, 0));
  ExpectVecNear(ToEuler(LookRotation(kRight)), {0, 90, 0}, 1e-3f);
  ExpectVecNear(ToEuler(LookRotation(-kRight)), {0, 270, 0}, 1e-3f);
  ExpectVecNear(ToEuler(LookRotation({0, -1, 1})), {45, 0, 0}, 1e-3f);
}

TEST(LookRotation, HonoursAGivenUp) {
  // The given up is already at right angles to forward, so the rotated up lands on it exactly.
  const glm::quat q = LookRotation(kForward, kRight);
  ExpectVecNear(q * kForward, kForward);
  ExpectVecNear(q * kUp, kRight);
}

TEST(LookRotation, DegenerateInputsStayUsable) {
  // A zero direction gives the identity. Looking straight up or down makes the direction parallel
  // to the default up, and a zero up gives no sideways axis either; forward must still be right,
  // while the roll is left open.
  ExpectSameRotation(LookRotation(glm::vec3(0)), glm::quat(1, 0, 0, 0));
  ExpectVecNear(LookRotation(kUp) * kForward, kUp);
  ExpectVecNear(LookRotation(-kUp * 3.0f) * kForward, -kUp);
  ExpectVecNear(LookRotation(kRight, glm::vec3(0)) * kForward, kRight);
}

TEST(FromToRotation, TurnsOneDirectionOntoTheOther) {
  // Opposite directions have a zero cross product and so no single axis to turn about. Any half
  // turn will do, which is why only the place where the start direction lands is checked.
  const struct {
    glm::vec3 from, to;
  } cases[] = {
      {kForward, kRight}, {{1, 2, 3}, {-3, 0.5f, 2}}, {kForward, -kForward}, {kRight * 4.0f, -kRight}, {kUp, -kUp}};
  for (const auto& c : cases)
    ExpectVecNear(FromToRotation(c.from, c.to) * glm::normalize(c.from), glm::normalize(c.to));
  ExpectSameRotation(FromToRotation(glm::vec3(0), kRight), glm::quat(1, 0, 0, 0));
  ExpectSameRotation(FromToRotation(kUp, kUp), glm::quat(1, 0, 0, 0));
}

TEST(Slerp, ClampsTAndTakesTheShortWay) {
  const glm::quat a = Euler({0, 0, 0});
  const glm::quat b = Euler({0, 90, 0});
  ExpectSameRotation(Slerp(a, b, 2), b);
  ExpectSameRotation(Slerp(a, b, -1), a);
  ExpectSameRotation(Slerp(a, b, 0.5f), Euler({0, 45, 0}));
  // From 350 to 10 the middle is 0; blending the long way round would give 180.
  ExpectSameRotation(Slerp(Euler({0, 350, 0}), Euler({0, 10, 0}), 0.5f), a);
  ExpectSameRotation(Slerp(a, -b, 0.5f), Euler({0, 45, 0}));  // -b is the same rotation as b
  ExpectSameRotation(SlerpUnclamped(a, b, 2), Euler({0, 180, 0}));
}

TEST(Rotation, AngleBetweenRotations) {
  EXPECT_NEAR(Angle(Euler({0, 10, 0}), Euler({0, 350, 0})), 20.0f, 1e-3f);
  EXPECT_NEAR(Angle(Euler({0, 0, 0}), Euler({0, 180, 0})), 180.0f, 1e-3f);
  const glm::quat q = Euler({12, 34, 56});
  EXPECT_NEAR(Angle(q, -q), 0.0f, 1e-3f);
  // So small an angle is lost if read from a float cosine: that of the half angle is within 1e-7
  // of 1, where floats lie too far apart to give 0.05 within the tolerance.
  EXPECT_NEAR(Angle(q, q * AngleAxis(0.05f, kRight)), 0.05f, 1e-3f);
}

TEST(Rotation, RotateTowardsStepsAndStopsAtTheTarget) {
  const glm::quat from = Euler({0, 0, 0});
  const glm::quat to = Euler({0, 90, 0});
  ExpectSameRotation(TurnTowards(from, to, 30), Euler({0, 30, 0}));
  // The gap is 90, so a limit of 120 must stop at the target and not swing 30 past it. A gap of
  // zero must also hold still.
  ExpectSameRotation(TurnTowards(from, to, 120), to);
  ExpectSameRotation(TurnTowards(to, to, 5), to);
}

TEST(Rotation, InverseUndoes) {
  const glm::quat q = Euler({20, -70, 130});
  ExpectSameRotation(q * Inverse(q), glm::quat(1, 0, 0, 0));
  ExpectVecNear(Inverse(q) * (q * glm::vec3(1, 2, 3)), {1, 2, 3});
}

// --- vectors ---

TEST(Vectors, AngleBetweenIsUnsignedAndZeroForZeroVectors) {
  // Lengths don't matter, and a zero vector gives 0 in place of a division by zero.
  const struct {
    glm::vec3 a, b;
    float expected;
  } cases[] = {{kForward, kRight, 90},    {kForward, -kForward, 180}, {kForward, kForward * 5.0f, 0},
               {glm::vec3(0), kRight, 0}, {{1, 1, 0}, kRight, 45},    {kRight, {-1, 1, 0}, 135}};
  for (const auto& c : cases) EXPECT_NEAR(AngleBetween(c.a, c.b), c.expected, 1e-3f);
}

TEST(Vectors, SignedAngleIsPositiveForATurnTowardsRight) {
  EXPECT_NEAR(SignedAngle(kForward, kRight, kUp), 90.0f, 1e-3f);
  EXPECT_NEAR(SignedAngle(kForward, -kRight, kUp), -90.0f, 1e-3f);
  // The sign is taken looking along the given axis, so turning the axis over makes the same 45
  // degree turn negative.
  EXPECT_NEAR(SignedAngle(kForward, {1, 0, 1}, -kUp), -45.0f, 1e-3f);
}

TEST(Vectors, Projections) {
  // The normal may have any length, so {0, 5, 0} acts like kUp. With a zero normal nothing is
  // removed here, and Project gives zero, so the two parts still add up to the input.
  ExpectVecNear(ProjectOnPlane({1, 2, 3}, kUp), {1, 0, 3});
  ExpectVecNear(ProjectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3});
  ExpectVecNear(ProjectOnPlane({1, 2, 3}, glm::vec3(0)), {1, 2, 3});
  ExpectVecNear(Project({1, 2, 3}, {0, 2, 0}), {0, 2, 0});
  ExpectVecNear(Project({1, 2, 3}, glm::vec3(0)), glm::vec3(0));
}

TEST(Vectors, LengthsAndSteps) {
  // The length is 5, so the vector is scaled by 2.5 / 5; the shorter one below keeps its length of
  // 0.5.
  ExpectVecNear(ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0});
  ExpectVecNear(ClampMagnitude({0.3f, 0.4f, 0}, 2.5f), {0.3f, 0.4f, 0});
  ExpectVecNear(StepTowards(glm::vec3(0), {10, 0, 0}, 3), {3, 0, 0});
  ExpectVecNear(StepTowards(glm::vec3(0), {1, 0, 0}, 3), {1, 0, 0});
  EXPECT_FLOAT_EQ(Distance({1, 2, 3}, {4, 6, 3}), 5.0f);
  ExpectVecNear(Normalized({0, 3, 4}), {0, 0.6f, 0.8f});
  ExpectVecNear(Normalized(glm::vec3(0)), glm::vec3(0));
  // A length of 1e-7 counts as zero, so rounding noise isn't blown up into a full-length
  // direction.
  ExpectVecNear(Normalized({1e-7f, 0, 0}), glm::vec3(0));
  ExpectVecNear(LerpVec({0, 0, 0}, {10, 20, 30}, 0.5f), {5, 10, 15});
  ExpectVecNear(LerpVec({0, 0, 0}, {10, 20, 30}, 4), {10, 20, 30});
}

TEST(Vectors, SlerpVecTurnsAndBlendsLengths) {
  const float h = std::sqrt(0.5f);
  ExpectVecNear(SlerpVec(kForward, kRight, 0.5f), {h, 0, h});
  // Length is blended apart from direction: halfway between 2 and 4 is 3.
  EXPECT_NEAR(glm::length(SlerpVec(kForward * 2.0f, kRight * 4.0f, 0.5f)), 3.0f, kTolerance);
  // Opposite vectors leave the plane of the turn open, so only the length and the right angle are
  // checked. A straight blend would shrink to zero here.
  const glm::vec3 halfTurn = SlerpVec(kForward, -kForward, 0.5f);
  EXPECT_NEAR(glm::length(halfTurn), 1.0f, kTolerance);
  EXPECT_NEAR(glm::dot(halfTurn, kForward), 0.0f, kTolerance);
  ExpectVecNear(SlerpVec(kForward, kRight, 3), kRight);
}

}  // namespace
}  // namespace engine::math
