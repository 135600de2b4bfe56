#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace engine {

class Scene;
class SceneObject;
class Node;

// Reads scene and template files: a tree of objects with their components and fields.
// A scene file may name a base scene ("base") whose objects it starts from, and change
// fields of their components ("changes": object path, component type, fields).
// Faults (syntax, unknown component or field, wrong type, dangling reference, missing
// file) give an error line naming the file and the place; the rest still loads.
class SceneFile {
 public:
  // Limits that keep a file nested without end from taking the game down: objects
  // nested in "children", a field value's arrays and objects, and the file as a whole.
  static constexpr int kMaxObjectDepth = 64;
  static constexpr int kMaxValueDepth = 32;
  static constexpr int kMaxFileDepth = 256;
  // Scenes built on a base scene that is itself built on another, and so on.
  static constexpr int kMaxBaseDepth = 4;

  struct Result {
    std::vector<SceneObject*> roots;
    int errors = 0;
  };
  // Builds the file's objects in the scene (under parent, if given) and runs their lifecycle.
  static Result LoadInto(const std::filesystem::path& file, Scene& scene, Node* parent = nullptr);
  // The same from text already in memory; `label` names it in error lines.
  static Result LoadText(const std::string& text, const std::string& label, Scene& scene, Node* parent = nullptr,
                         bool activate = true);
  // Writes an object tree back out in the same format (debug dumps, tools).
  static Json Dump(const SceneObject& root);
};

}  // namespace engine
