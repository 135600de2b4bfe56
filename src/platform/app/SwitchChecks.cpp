/*
 * Builds command-line value checks that accept a value by returning an empty text and refuse it
 * with a message. The two checks for seconds share NumberCheck, which parses through ReadNumber
 * and then applies their range test; the others test the text or the file system directly.
 * ParseSeed stands apart and hands back the number itself.
 */
#include "platform/app/SwitchChecks.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace engine {

namespace {

// The whole text must be consumed: "1.5s" stops at the s, so result.ptr falls short of the end and
// the number is refused.
bool ReadNumber(const std::string& text, double& value) {
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

CLI::Validator NumberCheck(const char* description, bool (*accept)(double)) {
  return CLI::Validator(
      [description, accept](std::string& text) -> std::string {
        double value = 0;
        // from_chars reads "inf" and "nan" as numbers, so isfinite has to refuse them; infinity
        // would pass v > 0.
        if (ReadNumber(text, value) && std::isfinite(value) && accept(value)) return {};
        return std::string("needs ") + description + ", not \"" + text + "\"";
      },
      description);
}

}  // namespace

CLI::Validator SwitchChecks::PositiveSeconds() {
  return NumberCheck("a number of seconds above 0", [](double v) { return v > 0; });
}

CLI::Validator SwitchChecks::NonNegativeSeconds() {
  return NumberCheck("a number of seconds, 0 or more", [](double v) { return v >= 0; });
}

CLI::Validator SwitchChecks::PositiveCount() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        long long value = 0;
        auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (!text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= 1) {
          return {};
        }
        return "needs a whole number of 1 or more, not \"" + text + "\"";
      },
      "a whole number of 1 or more");
}

CLI::Validator SwitchChecks::NotEmpty() {
  return CLI::Validator(
      [](std::string& text) -> std::string { return text.empty() ? "needs a value, not an empty text" : ""; },
      "not empty");
}

CLI::Validator SwitchChecks::ReadableFile() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::error_code error;
        // With the error code given, a missing path yields a status of neither kind instead of an
        // exception.
        auto status = std::filesystem::status(text, error);
        if (std::filesystem::is_directory(status)) return "\"" + text + "\" is a folder, not a file";
        if (!std::filesystem::is_regular_file(status)) return "no file \"" + text + "\"";
        return {};
      },
      "an existing file");
}

bool SwitchChecks::ParseSeed(const std::string& text, uint64_t& seed) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // 18446744073709551616 is all digits, but from_chars reports it as out of range and leaves seed
  // unchanged.
  auto result = std::from_chars(text.data(), text.data() + text.size(), seed);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace engine
