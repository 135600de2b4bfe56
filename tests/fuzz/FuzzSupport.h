#pragma once
// What every fuzz target shares: a quiet development log (error lines are expected
// by the thousand) and the shipped assets as the asset folder, so that templates and
// clips named by an input resolve as they would in the game.
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_support {

inline void QuietLog() { spdlog::set_level(spdlog::level::off); }

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz_support
