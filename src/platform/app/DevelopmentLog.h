#pragma once
#include <filesystem>
#include <string>

namespace engine {

// The development log: one file in the data directory and standard error.
class DevelopmentLog {
 public:
  // Returns false (and logs to standard error only) if the file cannot be opened.
  static bool Open(const std::filesystem::path& file, const std::string& level);
  static bool ParseLevel(const std::string& level);
};

}  // namespace engine
