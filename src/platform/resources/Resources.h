#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SceneObject;

// Game resources by path under the asset folder.
class Resources {
 public:
  // assets/templates/PATH.json, built once into the holding scene; null (with an error line) if absent.
  static SceneObject* LoadTemplate(std::string_view path);
  // The same without an error line: null with the reason in whyNot ("not found", a cycle).
  static SceneObject* LoadTemplate(std::string_view path, std::string& whyNot);
  // Templates nest templates this deep at most.
  static constexpr size_t kMaxTemplateNesting = 16;
  // assets/texts/NAME.txt (or the exact file name if it has an extension); nullopt if absent.
  static std::optional<std::string> LoadText(std::string_view name);
  static bool TemplateExists(std::string_view path);
  // Forgets cached templates (tests, and when the engine goes away).
  static void ClearCache();
};

}  // namespace engine
