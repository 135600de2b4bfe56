#include "platform/resources/Resources.h"

#include <fstream>
#include <map>
#include <spdlog/spdlog.h>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneFile.h"

namespace engine {

namespace {
std::map<std::string, Ref<SceneObject>, std::less<>>& TemplateCache() {
  static std::map<std::string, Ref<SceneObject>, std::less<>> cache;
  return cache;
}

std::filesystem::path TemplateFile(std::string_view path) {
  return AssetPaths::Resolve("templates/" + std::string(path) + ".json");
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}
}  // namespace

SceneObject* Resources::LoadTemplate(std::string_view path) {
  auto& cache = TemplateCache();
  if (auto it = cache.find(path); it != cache.end()) {
    if (SceneObject* cached = it->second.Get()) return cached;
  }
  std::filesystem::path file = TemplateFile(path);
  auto text = ReadFile(file);
  if (!text) {
    spdlog::error("{}: template \"{}\" not found", file.string(), path);
    return nullptr;
  }
  auto result = SceneFile::LoadText(*text, file.string(), Engine::Current().holdingScene(), nullptr, false);
  if (result.roots.empty()) return nullptr;
  if (result.roots.size() > 1) spdlog::error("{}: a template has one root object; using the first", file.string());
  cache[std::string(path)] = Ref<SceneObject>(result.roots.front());
  return result.roots.front();
}

bool Resources::TemplateExists(std::string_view path) { return std::filesystem::exists(TemplateFile(path)); }

std::optional<std::string> Resources::LoadText(std::string_view name) {
  std::filesystem::path relative = std::filesystem::path("texts") / std::string(name);
  if (!relative.has_extension()) relative += ".txt";
  auto text = ReadFile(AssetPaths::Resolve(relative.string()));
  if (!text) spdlog::error("{}: text not found", AssetPaths::Resolve(relative.string()).string());
  return text;
}

void Resources::ClearCache() { TemplateCache().clear(); }

}  // namespace engine
