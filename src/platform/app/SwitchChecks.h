#pragma once
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace engine {

// Checks for command-line values, so that a bad value gets one line naming the switch
// and the run ends with a non-zero status instead of running for ever or wrapping round.
class SwitchChecks {
 public:
  // A finite number above 0 (a NaN or an infinity is refused, and no range is printed).
  static CLI::Validator PositiveSeconds();
  // A finite number of 0 or more.
  static CLI::Validator NonNegativeSeconds();
  // A whole number of 1 or more.
  static CLI::Validator PositiveCount();
  // Something other than an empty text.
  static CLI::Validator NotEmpty();
  // An existing file that is not a directory.
  static CLI::Validator ReadableFile();

  // A seed: digits only, 0 to 18446744073709551615; false for anything else.
  static bool ParseSeed(const std::string& text, uint64_t& seed);
};

}  // namespace engine
