/*
 * Joins asset paths to one root folder. The environment is read once, on first use of the root; an
 * empty variable counts as unset, and SetRoot changes what later calls see.
 */
#include "platform/resources/AssetPaths.h"

#include <cstdlib>

namespace engine {

namespace {
std::filesystem::path& RootSlot() {
  static std::filesystem::path root = [] {
    if (const char* env = std::getenv("MOLTARRA_ASSETS"); env && *env) return std::filesystem::path(env);
    return std::filesystem::path(MOLTARRA_DEFAULT_ASSET_DIR);
  }();
  return root;
}
}  // namespace

const std::filesystem::path& AssetPaths::Root() { return RootSlot(); }
void AssetPaths::SetRoot(std::filesystem::path root) { RootSlot() = std::move(root); }
std::filesystem::path AssetPaths::Resolve(std::string_view relative) {
  return RootSlot() / std::filesystem::path(relative);
}

}  // namespace engine
