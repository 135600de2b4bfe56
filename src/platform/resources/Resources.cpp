/*
 * Loads templates and texts from the asset folder. LoadTemplate builds a template through
 * SceneFile::LoadText into the engine's holding scene and caches a reference to its root. That
 * load can call LoadTemplate again for nested templates, and the shared chain of names being read
 * stops cycles and runaway depth. The first overload logs the reason the second one gives.
 */
#include "platform/resources/Resources.h"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneFile.h"

namespace engine {

namespace {
// std::less<> lets find take a string_view without building a string.
std::map<std::string, Ref<SceneObject>, std::less<>>& TemplateCache() {
  static std::map<std::string, Ref<SceneObject>, std::less<>> cache;
  return cache;
}

std::filesystem::path TemplateFile(std::string_view path) {
  return AssetPaths::Resolve("templates/" + std::string(path) + ".json");
}

// An empty file gives an empty string; nullopt means it could not be opened.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The templates being read right now, outermost first: a template met again on
// this chain includes itself.
std::vector<std::string>& TemplatesBeingRead() {
  static std::vector<std::string> chain;
  return chain;
}

std::string ChainText(const std::vector<std::string>& chain, std::string_view last) {
  std::string text;
  for (const auto& name : chain) text += name + " -> ";
  return text + std::string(last);
}

}  // namespace

SceneObject* Resources::LoadTemplate(std::string_view path) {
  std::string whyNot;
  SceneObject* loaded = LoadTemplate(path, whyNot);
  if (!loaded) spdlog::error("{}: template \"{}\" {}", TemplateFile(path).string(), path, whyNot);
  return loaded;
}

SceneObject* Resources::LoadTemplate(std::string_view path, std::string& whyNot) {
  auto& cache = TemplateCache();
  if (auto it = cache.find(path); it != cache.end()) {
    // An entry whose reference gives null is treated as a miss, and the template is built again
    // below.
    if (SceneObject* cached = it->second.Get()) return cached;
  }
  auto& chain = TemplatesBeingRead();
  // If a includes b and b includes a, the chain holds a and b when a is asked for again, and the
  // reason reads "a -> b -> a".
  if (std::find(chain.begin(), chain.end(), path) != chain.end()) {
    whyNot = "includes itself (" + ChainText(chain, path) + ")";
    return nullptr;
  }
  if (chain.size() >= kMaxTemplateNesting) {
    whyNot = "nests templates deeper than " + std::to_string(kMaxTemplateNesting) + " (" + ChainText(chain, path) + ")";
    return nullptr;
  }
  std::filesystem::path file = TemplateFile(path);
  auto text = ReadFile(file);
  if (!text) {
    whyNot = "not found";
    return nullptr;
  }
  // The name is on the chain just while its file is being read, so two siblings may use the same
  // template.
  chain.emplace_back(path);
  auto result = SceneFile::LoadText(*text, file.string(), Engine::Current().holdingScene(), nullptr, false);
  chain.pop_back();
  // Text that failed to parse ends here too, with its fault already logged. Failures are not
  // cached, so a later call reads the file again.
  if (result.roots.empty()) {
    whyNot = "has no object";
    return nullptr;
  }
  if (result.roots.size() > 1) spdlog::error("{}: a template has one root object; using the first", file.string());
  cache[std::string(path)] = Ref<SceneObject>(result.roots.front());
  return result.roots.front();
}

bool Resources::TemplateExists(std::string_view path) { return std::filesystem::exists(TemplateFile(path)); }

std::optional<std::string> Resources::LoadText(std::string_view name) {
  std::filesystem::path relative = std::filesystem::path("texts") / std::string(name);
  // "credits" becomes texts/credits.txt, while "credits.md" keeps its own extension.
  if (!relative.has_extension()) relative += ".txt";
  auto text = ReadFile(AssetPaths::Resolve(relative.string()));
  if (!text) spdlog::error("{}: text not found", AssetPaths::Resolve(relative.string()).string());
  return text;
}

void Resources::ClearCache() { TemplateCache().clear(); }

}  // namespace engine
