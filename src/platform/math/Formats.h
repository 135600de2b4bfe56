#pragma once
#include <string>

// The number texts the game shows and logs. Everything is written in the English
// number format: '.' for decimals, ',' between thousands.
namespace engine::math {

// A whole number with at least minDigits digits, zero-padded after the sign: (-5, 2) -> "-05".
std::string FormatZeroPadded(long long value, int minDigits);
// The same written onto the end of `text`, making no string of its own.
void AppendZeroPadded(std::string& text, long long value, int minDigits);
// "00": at least two digits (5 -> "05", 123 -> "123", -5 -> "-05").
std::string FormatTwoDigits(int value);
// "000": at least three digits (7 -> "007").
std::string FormatThreeDigits(int value);

// Fixed decimals ("F<n>"). The value is first taken to 15 significant digits,
// what a double holds reliably, and then rounded with halves away from zero, so
// it rounds as written: 2.25 -> "2.3", 0.15 -> "0.2", -2.25 -> "-2.3". A result
// that rounds to zero carries no minus sign. NaN and infinities give "NaN",
// "Infinity" and "-Infinity". decimals is limited to 0..15.
std::string FormatFixed(double value, int decimals);
// "F1": one decimal, rounded as FormatFixed (2.25 -> "2.3", 59.94 -> "59.9", 30 -> "30.0").
std::string FormatF1(double value);
// "N0": a whole number with ',' between thousands, rounded as FormatFixed
// (1234567 -> "1,234,567", -1500 -> "-1,500", 1500.5 -> "1,501").
std::string FormatN0(double value);
// "N0" with the given mark between thousands, as a device's number format has it ("1.500").
std::string FormatN0(double value, char thousandsSeparator);

// A float in plain decimal with the fewest digits that read back as the same
// float: 0.5 -> "0.5", 2 -> "2", 1.25 -> "1.25".
std::string FormatDecimal(float value);
// "True" or "False".
std::string FormatBool(bool value);

}  // namespace engine::math
