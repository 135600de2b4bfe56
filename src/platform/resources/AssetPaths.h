#pragma once
#include <filesystem>
#include <string_view>

namespace engine {

// Where the game's assets live: the MOLTARRA_ASSETS environment variable, else the
// assets folder next to the executable's source tree (set at build time).
class AssetPaths {
 public:
  static const std::filesystem::path& Root();
  static void SetRoot(std::filesystem::path root);
  // Root / relative, e.g. Resolve("sounds/start.wav").
  static std::filesystem::path Resolve(std::string_view relative);
};

}  // namespace engine
