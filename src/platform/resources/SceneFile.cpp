/*
 * Builds scene objects from JSON and writes them back. LoadText parses the text, then
 * DocumentReader reads the base scene, the document's own objects and its changes, with Builder
 * making the objects, their components and their children. One FileLoadContext runs through it
 * all: it holds the place for error lines, the error count, the objects by path and the references
 * to fill in at the end. A fault in one object or field is logged and the rest still loads.
 */
#include "platform/resources/SceneFile.h"

#include <nlohmann/json.hpp>

#include <spdlog/spdlog.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/JsonText.h"
#include "platform/resources/Resources.h"

namespace engine {

namespace {

const char* const kObjectKeys[] = {"name",     "tag",   "layer",    "active",     "position",
                                   "rotation", "scale", "template", "components", "children"};

// Where the reader is in the file, kept as steps; the text is only built for an error line.
struct PlaceStep {
  const char* list;  // "objects", "children" or "components"
  size_t index;
  std::string label;  // the object's name, or the component's type
};

class Place {
 public:
  void Push(const char* list, size_t index) { steps_.push_back({list, index, {}}); }
  // Labels the innermost step, so a Push must come first.
  void Name(std::string label) { steps_.back().label = std::move(label); }
  void Pop() { steps_.pop_back(); }
  // A fixed text in place of the steps ("top", "line 3, column 7").
  void SetText(std::string text) {
    steps_.clear();
    text_ = std::move(text);
  }
  // Deep places keep their first and last steps: "objects[0] "A"/.../children[2] "Z"".
  std::string Text() const {
    if (steps_.empty()) return text_;
    constexpr size_t kFirst = 2, kLast = 3;
    std::string text;
    for (size_t i = 0; i < steps_.size(); ++i) {
      // Cuts only when at least two steps drop out. With 7 steps, 0 and 1 are written, 2 and 3
      // become "/...", and 4 to 6 are written; 6 steps are written in full.
      if (steps_.size() > kFirst + kLast + 1 && i >= kFirst && i + kLast < steps_.size()) {
        if (i == kFirst) text += "/...";
        continue;
      }
      const PlaceStep& step = steps_[i];
      if (!text.empty()) text += "/";
      text += std::string(step.list) + "[" + std::to_string(step.index) + "]";
      if (step.label.empty()) continue;
      bool component = std::string_view(step.list) == "components";
      text += component ? " (" + step.label + ")" : " \"" + step.label + "\"";
    }
    return text;
  }

 private:
  std::vector<PlaceStep> steps_;
  // Shown when there are no steps, so it comes back once they are all popped.
  std::string text_;
};

// Holds what one LoadText call shares, base scenes included. A template is loaded by a LoadText
// call of its own and so has its own paths, references and error count.
class FileLoadContext final : public LoadContext {
 public:
  explicit FileLoadContext(std::string label) : label_(std::move(label)) {}
  const std::string& label() const { return label_; }
  void SetLabel(std::string label) { label_ = std::move(label); }

  void Error(const std::string& message) override {
    ++errors;
    spdlog::error("{}: {}: {}", label_, place.Text(), message);
  }
  // The place is copied now, because the reader has moved on by the time ResolveAll reports a bad
  // path.
  void ResolveLater(const std::string& path, std::function<void(SceneObject*)> assign) override {
    pending_.push_back({path, place, std::move(assign)});
  }
  void ResolveAll() {
    for (auto& request : pending_) {
      place = request.place;
      // For a path that is not found, assign is not called; the error is logged at the place where
      // the reference was read.
      auto it = objectsByPath.find(request.path);
      if (it == objectsByPath.end()) {
        Error("reference \"" + request.path + "\" points nowhere");
        continue;
      }
      request.assign(it->second);
    }
    pending_.clear();
  }

  Place place;
  int errors = 0;
  std::map<std::string, SceneObject*> objectsByPath;

 private:
  struct Pending {
    std::string path;
    Place place;
    std::function<void(SceneObject*)> assign;
  };
  std::string label_;
  std::vector<Pending> pending_;
};

bool IsObjectKey(const std::string& key) {
  for (const char* k : kObjectKeys) {
    if (key == k) return true;
  }
  return false;
}

void RegisterPaths(SceneObject& object, const std::string& path, FileLoadContext& context) {
  // emplace keeps the first entry, so when two objects have the same path, references and changes
  // reach the one registered first.
  context.objectsByPath.emplace(path, &object);
  for (Node* child : object.node().children()) {
    RegisterPaths(child->object(), path + "/" + child->object().name(), context);
  }
}

// How deep a field's value nests, counting up to the limit only.
int ValueDepth(const Json& value, int limit) {
  // Plain values count 0, an empty array 1, {"a": [1]} 2. The limit also bounds the recursion.
  if (!value.is_structured() || limit <= 0) return 0;
  int deepest = 0;
  for (const Json& item : value) deepest = std::max(deepest, ValueDepth(item, limit - 1));
  return deepest + 1;
}

class Builder {
 public:
  Builder(Scene& scene, FileLoadContext& context) : scene_(scene), context_(context) {}

  // Gives null when the description is not an object; other faults are logged and the object is
  // still made. The caller must have pushed a step, which Name then labels.
  SceneObject* Build(const Json& description, Node* parent, const std::string& parentPath, int depth) {
    if (!description.is_object()) {
      context_.Error("an object must be a JSON object");
      return nullptr;
    }
    std::string name = ReadString(description, "name", "GameObject");
    context_.place.Name(name);
    SceneObject* object = CreateFromTemplateOrNew(description, name, parent);
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    // Applied after the template copy is made, so keys given here override the template's values.
    ApplyObjectKeys(*object, description);
    // Children that came with a template copy are registered here; those listed under "children"
    // are registered by their own Build.
    RegisterPaths(*object, path, context_);
    LoadComponents(*object, description);
    if (auto it = description.find("children"); it != description.end()) BuildChildren(*it, *object, path, depth);
    return object;
  }

 private:
  void BuildChildren(const Json& children, SceneObject& object, const std::string& path, int depth) {
    if (!children.is_array()) {
      context_.Error("\"children\" must be an array");
      return;
    }
    // Tested before the depth, so an empty list on the deepest allowed object is no error.
    if (children.empty()) return;
    // Roots have depth 0. With a limit of 3, depths 0, 1 and 2 would be built and the children of
    // depth 2 refused.
    if (depth + 1 >= SceneFile::kMaxObjectDepth) {
      context_.Error("objects nest deeper than " + std::to_string(SceneFile::kMaxObjectDepth) +
                     " levels; the children here are left out");
      return;
    }
    for (size_t i = 0; i < children.size(); ++i) {
      context_.place.Push("children", i);
      Build(children[i], &object.node(), path, depth + 1);
      context_.place.Pop();
    }
  }

  std::string ReadString(const Json& description, const char* key, const char* fallback) {
    auto it = description.find(key);
    if (it == description.end()) return fallback;
    if (!it->is_string()) {
      context_.Error(std::string("\"") + key + "\" must be a string");
      return fallback;
    }
    return it->get<std::string>();
  }

  SceneObject* CreateFromTemplateOrNew(const Json& description, const std::string& name, Node* parent) {
    auto it = description.find("template");
    if (it != description.end()) {
      std::string whyNot;
      if (!it->is_string()) {
        context_.Error("\"template\" must be a string");
      } else if (SceneObject* original = Resources::LoadTemplate(it->get<std::string>(), whyNot)) {
        SceneObject* copy = scene_.Instantiate(*original, parent, false);
        // Without a name key the description reads as "GameObject", and the copy then keeps the
        // template's name.
        copy->SetName(name == "GameObject" ? original->name() : name);
        return copy;
      } else {
        context_.Error("template \"" + it->get<std::string>() + "\" " + whyNot);
      }
    }
    // Also reached when the template failed: a plain object takes its place, so the children and
    // components still have an owner.
    return scene_.CreateObject(name, parent);
  }

  void ApplyObjectKeys(SceneObject& object, const Json& description) {
    for (auto it = description.begin(); it != description.end(); ++it) {
      if (!IsObjectKey(it.key())) context_.Error("unknown key \"" + it.key() + "\"");
    }
    // Read only when present, since the fallback would otherwise overwrite the tag of a template
    // copy. The layer below is treated the same way.
    if (description.contains("tag")) object.SetTag(ReadString(description, "tag", "Untagged"));
    if (description.contains("layer")) {
      std::string layer = ReadString(description, "layer", "Default");
      int index = Layers::Index(layer);
      if (index < 0) {
        context_.Error("unknown layer \"" + layer + "\"");
      } else {
        object.SetLayer(index);
      }
    }
    if (auto it = description.find("active"); it != description.end()) {
      if (it->is_boolean()) {
        object.SetActive(it->get<bool>());
      } else {
        context_.Error("\"active\" must be true or false");
      }
    }
    ReadVector(description, "position", [&](glm::vec3 v) { object.node().SetLocalPosition(v); });
    ReadVector(description, "rotation", [&](glm::vec3 v) { object.node().SetLocalEuler(v); });
    ReadVector(description, "scale", [&](glm::vec3 v) { object.node().SetLocalScale(v); });
  }

  // A value that cannot be converted throws FieldError before apply runs, so the object keeps its
  // current position, rotation or scale.
  template <class Apply>
  void ReadVector(const Json& description, const char* key, Apply apply) {
    auto it = description.find(key);
    if (it == description.end()) return;
    glm::vec3 value;
    try {
      FieldOpsFor<glm::vec3>().fromJson(&value, *it, context_);
      apply(value);
    } catch (const FieldError& e) {
      context_.Error(std::string("\"") + key + "\": " + e.what());
    }
  }

  void LoadComponents(SceneObject& object, const Json& description) {
    auto it = description.find("components");
    if (it == description.end()) return;
    if (!it->is_array()) {
      context_.Error("\"components\" must be an array");
      return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
      context_.place.Push("components", i);
      // A component that could not be made gives null and is passed over; the ones after it still
      // load.
      if (auto component = LoadComponent((*it)[i])) object.Attach(std::move(component), false);
      context_.place.Pop();
    }
  }

  // Splits an entry three ways: "type" picks the factory, "enabled" is set directly, and the
  // remaining keys are gathered into one object for the type's field loader.
  std::unique_ptr<Component> LoadComponent(const Json& entry) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      context_.Error("a component needs a \"type\" name");
      return nullptr;
    }
    std::string typeName = entry["type"].get<std::string>();
    context_.place.Name(typeName);
    const ComponentType* type = ComponentRegistry::Get().Find(typeName);
    if (!type) {
      context_.Error("unknown component type \"" + typeName + "\"");
      return nullptr;
    }
    // Owned here until Attach takes it. Moving the unique_ptr does not change the component's
    // address, so pointers into it made during Load stay good.
    std::unique_ptr<Component> component = type->create();
    Json fields = Json::object();
    for (auto field = entry.begin(); field != entry.end(); ++field) {
      if (field.key() == "type") continue;
      if (field.key() == "enabled") {
        ReadEnabled(*component, field.value());
      } else if (ValueDepth(field.value(), SceneFile::kMaxValueDepth + 1) > SceneFile::kMaxValueDepth) {
        context_.Error("field \"" + field.key() + "\" nests deeper than " + std::to_string(SceneFile::kMaxValueDepth) +
                       " levels");
      } else {
        fields[field.key()] = field.value();
      }
    }
    type->fields.Load(component.get(), fields, context_);
    return component;
  }

  void ReadEnabled(Component& component, const Json& value) {
    if (value.is_boolean()) {
      component.SetEnabled(value.get<bool>());
    } else {
      context_.Error("\"enabled\" must be true or false");
    }
  }

  Scene& scene_;
  FileLoadContext& context_;
};

}  // namespace

namespace {

// Parses a scene file's text; a fault gives one error line and no document.
std::optional<Json> ParseSceneText(const std::string& text, FileLoadContext& context) {
  // Scanned before parsing, so text nested too deep is refused whole and no tree is built from it.
  if (size_t at = JsonText::NestingPassesLimit(text, SceneFile::kMaxFileDepth); at != std::string::npos) {
    context.place.SetText(JsonText::LineAndColumn(text, at));
    context.Error("nested deeper than " + std::to_string(SceneFile::kMaxFileDepth) + " levels; the file is not loaded");
    return std::nullopt;
  }
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    context.place.SetText(JsonText::LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1));
    context.Error("syntax error");
  } catch (const Json::exception& e) {
    context.place.SetText("top");
    context.Error(JsonText::Reason(e));
  }
  return std::nullopt;
}

class DocumentReader {
 public:
  // roots is kept as a reference: Read fills the caller's list directly, and that list must
  // outlive the reader.
  DocumentReader(Scene& scene, FileLoadContext& context, Node* parent, std::vector<SceneObject*>& roots)
      : builder_(scene, context), context_(context), parent_(parent), roots_(roots) {}

  // A scene may start from another ("base": its name), then add its own objects and
  // change fields of the base's components ("changes").
  void Read(const Json& document, int baseDepth) {
    context_.place.SetText("top");
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
      context_.Error("expected an object with an \"objects\" array");
      return;
    }
    // The base goes first, so its roots come before this document's in the list and its paths are
    // registered first.
    if (auto base = document.find("base"); base != document.end()) ReadBase(*base, baseDepth);
    const Json& objects = document["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
      context_.place.Push("objects", i);
      if (SceneObject* root = builder_.Build(objects[i], parent_, "", 0)) roots_.push_back(root);
      context_.place.Pop();
    }
    // Comes last, when the base's objects and this document's own are registered and can be named.
    if (auto changes = document.find("changes"); changes != document.end()) ApplyChanges(*changes);
  }

 private:
  void ReadBase(const Json& base, int baseDepth) {
    if (!base.is_string()) {
      context_.Error("\"base\" must be the name of a scene");
      return;
    }
    // This also ends a scene that names itself as its base, directly or through others. With a
    // limit of 2, a scene may have a base and that base one more.
    if (baseDepth + 1 > SceneFile::kMaxBaseDepth) {
      context_.Error("scenes build on each other deeper than " + std::to_string(SceneFile::kMaxBaseDepth) +
                     " levels; the base \"" + base.get<std::string>() + "\" is left out");
      return;
    }
    std::filesystem::path file = AssetPaths::Resolve("scenes/" + base.get<std::string>() + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      context_.Error("base scene \"" + base.get<std::string>() + "\" not found");
      return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Copied, because label() refers to the very string SetLabel replaces. Errors inside the base
    // name the base's file, and later ones name this file again.
    std::string ownLabel = context_.label();
    context_.SetLabel(file.string());
    // Read runs on the same reader, so the base's objects join the same roots and paths.
    if (std::optional<Json> document = ParseSceneText(buffer.str(), context_)) Read(*document, baseDepth + 1);
    context_.SetLabel(ownLabel);
    // The base may have left a place of its own behind, such as the line of a syntax error.
    context_.place.SetText("top");
  }

  // Each change names an object by its path, one of its components by type, and fields.
  void ApplyChanges(const Json& changes) {
    if (!changes.is_array()) {
      context_.Error("\"changes\" must be an array");
      return;
    }
    for (size_t i = 0; i < changes.size(); ++i) {
      context_.place.Push("changes", i);
      ApplyChange(changes[i]);
      context_.place.Pop();
    }
  }

  // Changes the first component of the given type on the object; a second one of that type is not
  // reached. Only the listed fields are handed to the type's loader, the one LoadComponent uses.
  void ApplyChange(const Json& change) {
    if (!change.is_object() || !change.contains("object") || !change["object"].is_string() ||
        !change.contains("component") || !change["component"].is_string() || !change.contains("fields") ||
        !change["fields"].is_object()) {
      context_.Error("a change needs an \"object\" path, a \"component\" type and \"fields\"");
      return;
    }
    std::string path = change["object"].get<std::string>();
    std::string typeName = change["component"].get<std::string>();
    auto found = context_.objectsByPath.find(path);
    if (found == context_.objectsByPath.end()) {
      context_.Error("no object \"" + path + "\" to change");
      return;
    }
    for (const auto& component : found->second->components()) {
      const ComponentType* type = component->type();
      if (!type || type->name != typeName) continue;
      type->fields.Load(component.get(), change["fields"], context_);
      return;
    }
    context_.Error("object \"" + path + "\" has no component " + typeName + " to change");
  }

  Builder builder_;
  FileLoadContext& context_;
  Node* parent_;
  std::vector<SceneObject*>& roots_;
};

}  // namespace

SceneFile::Result SceneFile::LoadText(const std::string& text, const std::string& label, Scene& scene, Node* parent,
                                      bool activate) {
  Result result;
  FileLoadContext context(label);
  std::optional<Json> document = ParseSceneText(text, context);
  if (!document) {
    result.errors = context.errors;
    return result;
  }
  DocumentReader(scene, context, parent, result.roots).Read(*document, 0);
  // Waits until everything is built, so a reference may point to an object that stands later in
  // the file or comes from the base.
  context.ResolveAll();
  // Follows ResolveAll, so references are filled in before a tree is activated. LoadTemplate
  // passes false and leaves its originals without this step.
  if (activate) {
    for (SceneObject* root : result.roots) Scene::ActivateTree(*root);
  }
  result.errors = context.errors;
  return result;
}

SceneFile::Result SceneFile::LoadInto(const std::filesystem::path& file, Scene& scene, Node* parent) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    spdlog::error("{}: file not found", file.string());
    // A file that cannot be opened counts as one error, in the same count LoadText returns for its
    // faults.
    return {{}, 1};
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return LoadText(buffer.str(), file.string(), scene, parent);
}

// Writes one object with its children under the keys Build reads. A template copy is written out
// in full, with no "template" key.
Json SceneFile::Dump(const SceneObject& root) {
  Json out = Json::object();
  out["name"] = root.name();
  out["tag"] = root.tag();
  out["layer"] = root.layerName();
  out["active"] = root.activeOwn();
  out["position"] = FieldOpsFor<glm::vec3>().toJson(&root.node().localPosition());
  // Kept in a variable because toJson takes an address.
  glm::vec3 euler = root.node().localEuler();
  out["rotation"] = FieldOpsFor<glm::vec3>().toJson(&euler);
  out["scale"] = FieldOpsFor<glm::vec3>().toJson(&root.node().localScale());
  Json components = Json::array();
  for (const auto& component : root.components()) {
    const ComponentType* type = component->type();
    // A component without a type has no name to load it by, so it is left out.
    if (!type) continue;
    Json entry = type->fields.Dump(component.get());
    entry["type"] = type->name;
    entry["enabled"] = component->enabled();
    components.push_back(std::move(entry));
  }
  out["components"] = std::move(components);
  Json children = Json::array();
  for (Node* child : root.node().children()) children.push_back(Dump(child->object()));
  out["children"] = std::move(children);
  return out;
}

}  // namespace engine
