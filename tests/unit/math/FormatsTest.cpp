/*
 * Checks the number and bool formatters against literal expected text, mostly through tables of
 * input and output. Each case calls a formatter directly and shares no state with the others.
 * Together they fix the rules callers see: how wide padding is, which way halves round, when a
 * minus sign survives, and what NaN and the infinities read as.
 */
#include "platform/math/Formats.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace engine::math {
namespace {

TEST(Formats, TwoAndThreeDigitsPadWithZeros) {
  // The width counts digits and leaves the minus sign out, so -5 becomes "-05" and "-005". Wider
  // numbers are never cut: 1000 stays "1000" in both columns.
  const struct {
    int value;
    const char* two;
    const char* three;
  } cases[] = {{0, "00", "000"},       {5, "05", "005"},    {12, "12", "012"},
               {99, "99", "099"},      {100, "100", "100"}, {123, "123", "123"},
               {1000, "1000", "1000"}, {-5, "-05", "-005"}, {-123, "-123", "-123"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatTwoDigits(c.value), c.two);
    EXPECT_EQ(FormatThreeDigits(c.value), c.three);
  }
  // The lowest long long has no positive counterpart, so getting its digits by plain negation
  // would overflow.
  EXPECT_EQ(FormatZeroPadded(LLONG_MIN, 2), "-9223372036854775808");
  EXPECT_EQ(FormatZeroPadded(7, 0), "7");
  std::string clock = "01:";
  AppendZeroPadded(clock, 7, 2);
  EXPECT_EQ(clock, "01:07");
}

TEST(Formats, N0GroupsThousandsAndDropsDecimals) {
  // Halves go away from zero, so 1500.5 gives "1,501". A value that rounds to zero loses its sign:
  // -0.4 reads "0".
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {1500, "1,500"},
               {100000, "100,000"},
               {1234567, "1,234,567"},
               {-1500, "-1,500"},
               {-999, "-999"},
               {1500.5, "1,501"},
               {1499.4, "1,499"},
               {-0.4, "0"},
               {0.5, "1"},
               {1e9, "1,000,000,000"},
               {2147483647, "2,147,483,647"},
               {NAN, "NaN"}};
  for (const auto& c : cases) EXPECT_EQ(FormatN0(c.value), c.text) << c.value;
  EXPECT_EQ(FormatN0(-1234567, '.'), "-1.234.567");
  EXPECT_EQ(FormatN0(999, '.'), "999");
}

TEST(Formats, F1RoundsAsWrittenWithHalvesAwayFromZero) {
  // The nearest double to 0.15 lies slightly below it, yet "0.2" is expected: rounding follows the
  // decimal digits as written, not the binary value.
  const struct {
    double value;
    const char* text;
  } cases[] = {{2.25, "2.3"},
               {59.94, "59.9"},
               {30, "30.0"},
               {0, "0.0"},
               {0.15, "0.2"},
               {0.05, "0.1"},
               {-2.25, "-2.3"},
               {-0.04, "0.0"},
               {9.96, "10.0"},
               {1234.5, "1234.5"},
               {59.95f, "60.0"},
               {0.04, "0.0"},
               {1e20, "100000000000000000000.0"},
               {INFINITY, "Infinity"},
               {-INFINITY, "-Infinity"}};
  for (const auto& c : cases) EXPECT_EQ(FormatF1(c.value), c.text) << c.value;
}

TEST(Formats, FixedTakesAnyNumberOfDecimals) {
  EXPECT_EQ(FormatFixed(1.005, 2), "1.01");
  EXPECT_EQ(FormatFixed(2.5, 0), "3");
  EXPECT_EQ(FormatFixed(0.000123, 5), "0.00012");
  EXPECT_EQ(FormatFixed(3.14159, 3), "3.142");
  EXPECT_EQ(FormatFixed(-0.0001, 2), "0.00");
  // A negative count acts like 0 decimals, so 1.5 rounds to "2".
  EXPECT_EQ(FormatFixed(1.5, -2), "2");
}

TEST(Formats, DecimalIsTheShortestExactText) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.5f, "0.5"}, {1, "1"}, {2, "2"}, {0.25f, "0.25"}, {1.5f, "1.5"}, {0.1f, "0.1"}, {-3, "-3"}, {0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(FormatDecimal(c.value), c.text);
}

TEST(Formats, BoolReadsTrueOrFalse) {
  EXPECT_EQ(FormatBool(true), "True");
  EXPECT_EQ(FormatBool(false), "False");
}

}  // namespace
}  // namespace engine::math
