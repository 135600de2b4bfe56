/*
 * Pins down the scalar maths: interpolation, wrapping, angles in degrees, spring smoothing, noise
 * and rounding. Most tests loop over small tables and print the inputs on failure. The smoothing
 * tests instead run frame loops in which the returned value and the velocity, changed through the
 * argument, feed the next call. The noise tests check properties such as range, continuity and
 * variety, because exact values matter only at whole-number points.
 */
#include "platform/math/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine::math {
namespace {

// One table row: up to three arguments and the wanted result. Tests of two-argument functions
// leave the third at 0 and don't pass it on.
struct Case3 {
  float a, b, c, expected;
};

TEST(Numbers, LerpClampsTAndUnclampedExtrapolates) {
  // The range may run downwards: from 10 to 0 at 0.25 is 10 - 10 * 0.25 = 7.5.
  for (const Case3& c : {Case3{0, 10, 0.5f, 5}, Case3{0, 10, -1, 0}, Case3{0, 10, 2, 10}, Case3{10, 0, 0.25f, 7.5f},
                         Case3{-4, 4, 1, 4}}) {
    EXPECT_FLOAT_EQ(Lerp(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
  }
  EXPECT_FLOAT_EQ(LerpUnclamped(0, 10, 2), 20);
  EXPECT_FLOAT_EQ(LerpUnclamped(0, 10, -0.5f), -5);
}

TEST(Numbers, InverseLerpIsClampedAndZeroForAnEmptyRange) {
  // A reversed range works too: (2.5 - 10) / (0 - 10) = 0.75. Equal ends would divide by zero, so
  // the answer there is 0 even for a value of 7 beyond them.
  for (const Case3& c : {Case3{0, 10, 5, 0.5f}, Case3{0, 10, -5, 0}, Case3{0, 10, 15, 1}, Case3{10, 0, 2.5f, 0.75f},
                         Case3{3, 3, 7, 0}, Case3{3, 3, 3, 0}}) {
    EXPECT_FLOAT_EQ(InverseLerp(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(Numbers, ClampFollowsTheTypeOfTheValue) {
  EXPECT_FLOAT_EQ(Clamp(1.5f, 0, 1), 1.0f);
  // The bounds are ints but the value is a float. Were the result an int, -0.25 would be cut to 0.
  EXPECT_FLOAT_EQ(Clamp(-0.25f, -1, 1), -0.25f);
  EXPECT_EQ(Clamp(7, 0, 4), 4);
  EXPECT_EQ(Clamp(-2, 0, 4), 0);
  EXPECT_FLOAT_EQ(Saturate(-3), 0);
  EXPECT_FLOAT_EQ(Saturate(0.3f), 0.3f);
}

TEST(Numbers, SignIsPlusOneForZero) {
  EXPECT_EQ(Sign(0.0f), 1.0f);
  // Negative zero compares equal to zero and so counts as positive; a test of the sign bit would
  // give -1 here.
  EXPECT_EQ(Sign(-0.0f), 1.0f);
  EXPECT_EQ(Sign(3.5f), 1.0f);
  EXPECT_EQ(Sign(-0.001f), -1.0f);
}

TEST(Numbers, RepeatWrapsNegativesIntoTheRange) {
  // Wrapping rounds the quotient down, so -1 in a length of 3 gives -1 + 3 = 2, where std::fmod
  // would give -1. A zero or negative length gives 0.
  for (const Case3& c :
       {Case3{5, 3, 0, 2}, Case3{-1, 3, 0, 2}, Case3{-3, 3, 0, 0}, Case3{7.5f, 2.5f, 0, 0}, Case3{0, 3, 0, 0},
        Case3{370, 360, 0, 10}, Case3{-10, 360, 0, 350}, Case3{4, 0, 0, 0}, Case3{4, -2, 0, 0}}) {
    EXPECT_FLOAT_EQ(Repeat(c.a, c.b), c.expected) << c.a << " " << c.b;
  }
  // In float, 360 - 1e-7 rounds to 360 itself, so the upper end is allowed here. Callers can't
  // count on a result strictly below the length.
  const float wrapped = Repeat(-1e-7f, 360);
  EXPECT_GE(wrapped, 0.0f);
  EXPECT_LE(wrapped, 360.0f);
}

TEST(Numbers, PingPongRunsATriangleWave) {
  // The wave repeats every twice the length. With length 2, 5 wraps to 1 and gives 1, while -2.5
  // wraps to 1.5 and gives 1.5.
  for (const Case3& c : {Case3{0, 2, 0, 0}, Case3{1, 2, 0, 1}, Case3{2, 2, 0, 2}, Case3{3, 2, 0, 1}, Case3{4, 2, 0, 0},
                         Case3{5, 2, 0, 1}, Case3{-1, 2, 0, 1}, Case3{-2.5f, 2, 0, 1.5f}, Case3{0.25f, 1, 0, 0.25f},
                         Case3{1.75f, 1, 0, 0.25f}}) {
    EXPECT_FLOAT_EQ(PingPong(c.a, c.b), c.expected) << c.a << " " << c.b;
  }
}

TEST(Numbers, PingPongBetweenBoundsStartsAtMin) {
  // The span is 6 and the result is counted from the minimum: -3 wraps to 9 in a period of 12,
  // folds back to 3, and -3 + 3 = 0.
  for (const Case3& c : {Case3{0, -3, 3, -3}, Case3{3, -3, 3, 0}, Case3{6, -3, 3, 3}, Case3{9, -3, 3, 0},
                         Case3{12, -3, 3, -3}, Case3{-3, -3, 3, 0}, Case3{1, 2, 4, 3}}) {
    EXPECT_FLOAT_EQ(PingPong(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(Numbers, MoveTowardsStopsAtTheTarget) {
  EXPECT_FLOAT_EQ(StepTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(StepTowards(0, -10, 3), -3);
  EXPECT_FLOAT_EQ(StepTowards(9, 10, 3), 10);
  EXPECT_FLOAT_EQ(StepTowards(10, 10, 3), 10);
}

TEST(Numbers, DeltaAngleTakesTheShortestWayRound) {
  // The result lies above -180 and goes up to 180, so an exact half turn is +180 whichever way it
  // was written. From 0 to 190 the short way is -170.
  for (const Case3& c : {Case3{10, 350, 0, -20}, Case3{350, 10, 0, 20}, Case3{0, 180, 0, 180}, Case3{0, -180, 0, 180},
                         Case3{0, 190, 0, -170}, Case3{720, 10, 0, 10}, Case3{-30, 30, 0, 60}, Case3{45, 45, 0, 0},
                         Case3{0, 1080, 0, 0}}) {
    EXPECT_NEAR(DeltaAngle(c.a, c.b), c.expected, 1e-4f) << c.a << " -> " << c.b;
  }
}

TEST(Numbers, LerpAndMoveTowardsAngleCrossZero) {
  // The result isn't wrapped: 350 plus half of the 20 degree turn is 360, not 0. Compare such
  // angles only after wrapping them.
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(LerpAngle(10, 350, 0.5f), 0);
  EXPECT_FLOAT_EQ(LerpAngle(10, 350, 3), -10);
  EXPECT_FLOAT_EQ(StepTowardsAngle(350, 10, 5), 355);
  EXPECT_FLOAT_EQ(StepTowardsAngle(10, 350, 5), 5);
  // A step larger than the 20 degrees left returns the target as it was passed in, 10 and not 370.
  EXPECT_FLOAT_EQ(StepTowardsAngle(350, 10, 30), 10);
}

TEST(Numbers, ApproximatelyIsRelative) {
  // The allowed gap grows with the values: 0.5 is nothing beside a million, while 0.001 beside 1
  // is a real difference.
  EXPECT_TRUE(NearlyEqual(1.0f, 1.0f + 1e-7f));
  EXPECT_TRUE(NearlyEqual(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(NearlyEqual(1.0f, 1.001f));
  EXPECT_TRUE(NearlyEqual(0.0f, 0.0f));
  EXPECT_FALSE(NearlyEqual(0.0f, 1e-3f));
}

// --- smoothing ---

TEST(SmoothApproach, OneStepMatchesTheCriticallyDampedSpring) {
  // smoothTime 1, dt 0.1: omega 2, x 0.2, k = 1 / 1.22108.
  float velocity = 0;
  // By hand: the distance from the goal is -10 and the velocity term is (0 + 2 * -10) * 0.1 = -2.
  // The position is then 10 + (-10 - 2) * k = 0.1726 and the velocity (0 + 2 * 2) * k = 3.2758.
  const float out = SmoothApproach(0, 10, velocity, 1, 0.1f);
  EXPECT_NEAR(out, 0.172634f, 1e-5f);
  EXPECT_NEAR(velocity, 3.275789f, 1e-5f);
}

TEST(SmoothApproach, SettlesOnTheGoalWithoutOvershoot) {
  // The chase camera's distance: 5 + 40 * 0.025 = 6 at 40 units per second, smoothing time 1.5.
  float distance = 0;
  float velocity = 0;
  // The highest value seen is kept because an overshoot that later settled back would not show in
  // the final distance.
  float highest = 0;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    distance = SmoothApproach(distance, 6.0f, velocity, 1.5f, 1.0f / 60.0f);
    highest = std::fmax(highest, distance);
  }
  EXPECT_NEAR(distance, 6.0f, 1e-3f);
  EXPECT_LE(highest, 6.0f);
}

TEST(SmoothApproach, OvershootGuardLandsOnTheGoalAndStops) {
  // Without the guard this speed would carry the value to about 82 in one step. The result must be
  // exactly the goal and the speed exactly zero, or the next step would leave the goal again. The
  // second half mirrors this downwards.
  float velocity = 1000;
  EXPECT_EQ(SmoothApproach(0, 10, velocity, 1, 0.1f), 10.0f);
  EXPECT_EQ(velocity, 0.0f);

  velocity = -1000;
  EXPECT_EQ(SmoothApproach(10, 0, velocity, 1, 0.1f), 0.0f);
  EXPECT_EQ(velocity, 0.0f);
}

TEST(SmoothApproach, TinySmoothTimeAlmostSnapsAndZeroDtStandsStill) {
  float velocity = 0;
  EXPECT_NEAR(SmoothApproach(0, 10, velocity, 0, 1.0f / 60.0f), 10.0f, 1e-3f);

  velocity = 2;
  // With no time passed, both the value and the stored velocity must come back untouched, so
  // motion carries on unchanged afterwards.
  EXPECT_EQ(SmoothApproach(3, 10, velocity, 1, 0), 3.0f);
  EXPECT_EQ(velocity, 2.0f);
}

TEST(SmoothApproachAngle, GoalAcrossZeroIsApproachedThroughZero) {
  // Yaw goal 350 from 10: a 20 degree turn through 0, not 340 through 180.
  float angle = 10;
  float velocity = 0;
  float lowest = angle;
  for (int frame = 0; frame < 60 * 5; ++frame) {
    angle = SmoothApproachAngle(angle, 350, velocity, 0.35f, 1.0f / 60.0f);
    // The first frame already shows the direction: going the long way round would raise the angle
    // above 10.
    if (frame == 0) {
      EXPECT_LT(angle, 10.0f);
    }
    lowest = std::fmin(lowest, angle);
  }
  // The angle runs on below zero and settles at 350 - 360 = -10, so it must be wrapped before it
  // is compared with the goal.
  EXPECT_NEAR(angle, -10.0f, 1e-3f);
  EXPECT_GE(lowest, -10.0f);
  EXPECT_NEAR(Repeat(angle, 360), 350.0f, 1e-3f);
}

TEST(SmoothApproachAngle, ChaseCameraSwingSettlesWithinAboutASecond) {
  // The camera starts at yaw 45 and swings behind a vehicle facing yaw 0.
  float angle = 45;
  float velocity = 0;
  for (int frame = 0; frame < 60; ++frame) angle = SmoothApproachAngle(angle, 0, velocity, 0.35f, 1.0f / 60.0f);
  EXPECT_LT(std::fabs(angle), 1.5f);
  // Carries on from the angle and velocity the first loop left, so this limit holds after two
  // seconds in all.
  for (int frame = 0; frame < 60; ++frame) angle = SmoothApproachAngle(angle, 0, velocity, 0.35f, 1.0f / 60.0f);
  EXPECT_LT(std::fabs(angle), 0.05f);
}

TEST(SmoothApproachAngle, LookBackTurnsHalfWayRound) {
  // Reversing: the goal jumps from the yaw to yaw + 180.
  float angle = 90;
  float velocity = 0;
  for (int frame = 0; frame < 60 * 5; ++frame) angle = SmoothApproachAngle(angle, 270, velocity, 0.35f, 1.0f / 60.0f);
  // At exactly 180 degrees both ways round are equally short, so the wrapped end is checked and
  // not the direction taken.
  EXPECT_NEAR(Repeat(angle, 360), 270.0f, 1e-2f);
}

// --- noise ---

TEST(Perlin, IsExactlyHalfOnWholeNumberPoints) {
  // Gradient noise is zero at its grid points, which the 0 to 1 range maps to 0.5. Negative
  // coordinates must hit the grid as exactly.
  const float points[][2] = {{0, 0}, {1, 2}, {-3, 7}, {100, -100}, {12345, 678}, {-1, -1}};
  for (const auto& p : points) EXPECT_EQ(Perlin(p[0], p[1]), 0.5f) << p[0] << "," << p[1];
}

TEST(Perlin, StaysWithinZeroToOneAndVaries) {
  float lowest = 1;
  float highest = 0;
  for (int i = 0; i < 300; ++i) {
    for (int j = 0; j < 300; ++j) {
      const float value = Perlin(i * 0.037f - 5.0f, j * 0.041f + 20.0f);
      ASSERT_GE(value, 0.0f);
      ASSERT_LE(value, 1.0f);
      lowest = std::fmin(lowest, value);
      highest = std::fmax(highest, value);
    }
  }
  // A constant 0.5 would pass the range checks above, so the samples must also spread towards both
  // ends.
  EXPECT_LT(lowest, 0.25f);
  EXPECT_GT(highest, 0.75f);
}

TEST(Perlin, SmallStepsGiveSmallChanges) {
  float previous = Perlin(-3.0f, 42.7f);
  float largestStep = 0;
  // The walk runs from -3 to 7 and crosses several grid cells, including the one at zero, where a
  // seam between cells would show up as a jump.
  for (int i = 1; i <= 10000; ++i) {
    const float value = Perlin(-3.0f + i * 0.001f, 42.7f);
    largestStep = std::fmax(largestStep, std::fabs(value - previous));
    previous = value;
  }
  EXPECT_LT(largestStep, 0.005f);
}

TEST(Perlin, DifferentRowsGiveDifferentSequences) {
  // Opponents seed the second coordinate with their own random value.
  int differing = 0;
  for (int i = 0; i < 100; ++i) {
    if (std::fabs(Perlin(i * 0.13f, 10.3f) - Perlin(i * 0.13f, 57.9f)) > 0.01f) ++differing;
  }
  // Two independent curves still cross now and then, so only more than half of the samples have to
  // differ.
  EXPECT_GT(differing, 50);
}

// --- rounding ---

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  const double cases[][2] = {{2.5, 2},  {3.5, 4},    {0.5, 0},    {1.5, 2},   {-2.5, -2}, {-3.5, -4},
                             {-0.5, 0}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7},     {1e300, 1e300}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c[0]), c[1]) << c[0];
}

TEST(Rounding, RoundToIntForSpeeds) {
  EXPECT_EQ(RoundHalfEvenInt(24.5), 24);
  EXPECT_EQ(RoundHalfEvenInt(25.5), 26);
  EXPECT_EQ(RoundHalfEvenInt(11.2f * 2.237f), 25);  // 25.05 mph
  EXPECT_EQ(RoundHalfEvenInt(-1.5), -2);
  // Out-of-range values stop at the int limits and NaN gives 0. A bare cast of any of these to int
  // is undefined in C++.
  EXPECT_EQ(RoundHalfEvenInt(1e20), std::numeric_limits<int>::max());
  EXPECT_EQ(RoundHalfEvenInt(-1e20), std::numeric_limits<int>::min());
  EXPECT_EQ(RoundHalfEvenInt(std::nan("")), 0);
}

TEST(Rounding, ToDecimalsTreatsScaledHalvesAsHalves) {
  // The value is scaled, rounded to even and scaled back: 0.115 becomes 11.5, then 12, then 0.12,
  // while 0.145 goes to 14 and 0.14. Extreme counts do no harm: 40 decimals return 0.5 as it was.
  const struct {
    double value;
    int decimals;
    double expected;
  } cases[] = {{0.125, 2, 0.12},      {0.375, 2, 0.38}, {-0.125, 2, -0.12}, {33.333333, 2, 33.33},
               {66.666667, 2, 66.67}, {0.145, 2, 0.14}, {0.115, 2, 0.12},   {2.5, 0, 2},
               {1.25, 1, 1.2},        {100, 2, 100},    {0.125, -3, 0},     {0.5, 40, 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundHalfEvenTo(c.value, c.decimals), c.expected) << c.value;
}

}  // namespace
}  // namespace engine::math
