#include "platform/math/Formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine::math {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kMaxDecimals = 15;

// Adds one to a string of decimal digits.
void IncrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The digits of round(magnitude * 10^decimals), halves away from zero, after
// taking the magnitude to 15 significant digits. No leading zeros ("0" for zero).
std::string ScaledRoundedDigits(double magnitude, int decimals) {
  if (magnitude == 0.0) return "0";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, magnitude);
  // buffer is "d.dddddddddddddde+XX": the first digit stands at 10^exponent.
  std::string significant(1, buffer[0]);
  const char* cursor = buffer + 2;
  while (*cursor != 'e') significant += *cursor++;
  const int exponent = std::atoi(cursor + 1);

  const int keep = exponent + 1 + decimals;  // digits from 10^exponent down to 10^-decimals
  if (keep < 0) return "0";
  std::string kept = significant.substr(0, static_cast<size_t>(std::min(keep, kSignificantDigits)));
  if (keep > kSignificantDigits) kept.append(static_cast<size_t>(keep - kSignificantDigits), '0');
  if (keep < kSignificantDigits && significant[static_cast<size_t>(keep)] >= '5') {
    if (kept.empty()) kept = "0";
    IncrementDigits(kept);
  }
  const size_t firstNonZero = kept.find_first_not_of('0');
  return firstNonZero == std::string::npos ? "0" : kept.substr(firstNonZero);
}

std::string GroupThousands(const std::string& digits, char separator) {
  std::string grouped;
  const size_t length = digits.size();
  for (size_t i = 0; i < length; ++i) {
    if (i > 0 && (length - i) % 3 == 0) grouped += separator;
    grouped += digits[i];
  }
  return grouped;
}

// thousandsSeparator: the mark between thousands, or '\0' for none.
std::string FormatNumber(double value, int decimals, char thousandsSeparator) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0.0 ? "-Infinity" : "Infinity";
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  std::string digits = ScaledRoundedDigits(std::fabs(value), decimals);
  const bool negative = value < 0.0 && digits != "0";
  if (digits.size() < static_cast<size_t>(decimals) + 1) {
    digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
  }
  std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  if (thousandsSeparator != '\0') whole = GroupThousands(whole, thousandsSeparator);
  std::string text = negative ? "-" + whole : whole;
  if (decimals > 0) text += "." + digits.substr(digits.size() - static_cast<size_t>(decimals));
  return text;
}

}  // namespace

std::string FormatZeroPadded(long long value, int minDigits) {
  std::string text;
  AppendZeroPadded(text, value, minDigits);
  return text;
}

void AppendZeroPadded(std::string& text, long long value, int minDigits) {
  // The clocks' minutes, seconds and hundredths: two digits, as often as every frame.
  if (minDigits == 2 && value >= 0 && value < 100) {
    const char pair[2] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    text.append(pair, 2);
    return;
  }
  // The magnitude as unsigned, so the most negative value has one too.
  const unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // Written in place: clocks and node names are formatted every frame.
  char digits[24];
  const size_t count = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  const size_t width = static_cast<size_t>(std::clamp(minDigits, 0, 64));
  const size_t padding = count < width ? width - count : 0;
  text.reserve(text.size() + padding + count + 1);
  if (value < 0) text.push_back('-');
  text.append(padding, '0');
  text.append(digits, count);
}

std::string FormatTwoDigits(int value) { return FormatZeroPadded(value, 2); }

std::string FormatThreeDigits(int value) { return FormatZeroPadded(value, 3); }

std::string FormatFixed(double value, int decimals) { return FormatNumber(value, decimals, '\0'); }

std::string FormatF1(double value) { return FormatNumber(value, 1, '\0'); }

std::string FormatN0(double value) { return FormatNumber(value, 0, ','); }

std::string FormatN0(double value, char thousandsSeparator) { return FormatNumber(value, 0, thousandsSeparator); }

std::string FormatDecimal(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0.0f ? "-Infinity" : "Infinity";
  if (value == 0.0f) return "0";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatBool(bool value) { return value ? "True" : "False"; }

}  // namespace engine::math
