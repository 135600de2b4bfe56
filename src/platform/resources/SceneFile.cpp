#include "platform/resources/SceneFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <spdlog/spdlog.h>
#include <sstream>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/resources/Resources.h"

namespace engine {

namespace {

const char* const kObjectKeys[] = {"name",     "tag",      "layer",      "active",  "position",
                                   "rotation", "scale",    "template",   "components", "children"};

class FileLoadContext final : public LoadContext {
 public:
  explicit FileLoadContext(std::string label) : label_(std::move(label)) {}

  void Error(const std::string& message) override {
    ++errors;
    spdlog::error("{}: {}: {}", label_, place, message);
  }
  void ResolveLater(const std::string& path, std::function<void(SceneObject*)> assign) override {
    pending_.push_back({path, place, std::move(assign)});
  }
  void ResolveAll() {
    for (auto& request : pending_) {
      place = request.place;
      auto it = objectsByPath.find(request.path);
      if (it == objectsByPath.end()) {
        Error("reference \"" + request.path + "\" points nowhere");
        continue;
      }
      request.assign(it->second);
    }
    pending_.clear();
  }

  std::string place;
  int errors = 0;
  std::map<std::string, SceneObject*> objectsByPath;

 private:
  struct Pending {
    std::string path;
    std::string place;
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

std::string LineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

void RegisterPaths(SceneObject& object, const std::string& path, FileLoadContext& context) {
  context.objectsByPath.emplace(path, &object);
  for (Node* child : object.node().children()) {
    RegisterPaths(child->object(), path + "/" + child->object().name(), context);
  }
}

class Builder {
 public:
  Builder(Scene& scene, FileLoadContext& context) : scene_(scene), context_(context) {}

  SceneObject* Build(const Json& description, Node* parent, const std::string& parentPath, const std::string& place) {
    context_.place = place;
    if (!description.is_object()) {
      context_.Error("an object must be a JSON object");
      return nullptr;
    }
    std::string name = ReadString(description, "name", "GameObject");
    SceneObject* object = CreateFromTemplateOrNew(description, name, parent);
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    std::string here = place + " \"" + name + "\"";
    context_.place = here;
    ApplyObjectKeys(*object, description);
    RegisterPaths(*object, path, context_);
    LoadComponents(*object, description, here);
    if (auto it = description.find("children"); it != description.end()) {
      if (!it->is_array()) {
        context_.place = here;
        context_.Error("\"children\" must be an array");
      } else {
        for (size_t i = 0; i < it->size(); ++i) {
          Build((*it)[i], &object->node(), path, here + "/children[" + std::to_string(i) + "]");
        }
      }
    }
    return object;
  }

 private:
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
      if (!it->is_string()) {
        context_.Error("\"template\" must be a string");
      } else if (SceneObject* original = Resources::LoadTemplate(it->get<std::string>())) {
        SceneObject* copy = scene_.Instantiate(*original, parent, false);
        copy->SetName(name == "GameObject" ? original->name() : name);
        return copy;
      } else {
        context_.Error("template \"" + it->get<std::string>() + "\" not found");
      }
    }
    return scene_.CreateObject(name, parent);
  }

  void ApplyObjectKeys(SceneObject& object, const Json& description) {
    for (auto it = description.begin(); it != description.end(); ++it) {
      if (!IsObjectKey(it.key())) context_.Error("unknown key \"" + it.key() + "\"");
    }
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

  void LoadComponents(SceneObject& object, const Json& description, const std::string& place) {
    auto it = description.find("components");
    if (it == description.end()) return;
    if (!it->is_array()) {
      context_.place = place;
      context_.Error("\"components\" must be an array");
      return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& entry = (*it)[i];
      context_.place = place + "/components[" + std::to_string(i) + "]";
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        context_.Error("a component needs a \"type\" name");
        continue;
      }
      std::string typeName = entry["type"].get<std::string>();
      context_.place += " (" + typeName + ")";
      const ComponentType* type = ComponentRegistry::Get().Find(typeName);
      if (!type) {
        context_.Error("unknown component type \"" + typeName + "\"");
        continue;
      }
      std::unique_ptr<Component> component = type->create();
      Json fields = entry;
      fields.erase("type");
      if (auto enabled = fields.find("enabled"); enabled != fields.end()) {
        if (enabled->is_boolean()) {
          component->SetEnabled(enabled->get<bool>());
        } else {
          context_.Error("\"enabled\" must be true or false");
        }
        fields.erase("enabled");
      }
      type->fields.Load(component.get(), fields, context_);
      object.Attach(std::move(component), false);
    }
  }

  Scene& scene_;
  FileLoadContext& context_;
};

}  // namespace

SceneFile::Result SceneFile::LoadText(const std::string& text, const std::string& label, Scene& scene, Node* parent,
                                      bool activate) {
  Result result;
  FileLoadContext context(label);
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::parse_error& e) {
    context.place = LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1);
    context.Error("syntax error");
    result.errors = context.errors;
    return result;
  }
  context.place = "top";
  const Json* objects = nullptr;
  if (document.is_object() && document.contains("objects") && document["objects"].is_array()) {
    objects = &document["objects"];
  } else {
    context.Error("expected an object with an \"objects\" array");
    result.errors = context.errors;
    return result;
  }
  Builder builder(scene, context);
  for (size_t i = 0; i < objects->size(); ++i) {
    if (SceneObject* root = builder.Build((*objects)[i], parent, "", "objects[" + std::to_string(i) + "]")) {
      result.roots.push_back(root);
    }
  }
  context.ResolveAll();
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
    return {{}, 1};
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return LoadText(buffer.str(), file.string(), scene, parent);
}

Json SceneFile::Dump(const SceneObject& root) {
  Json out = Json::object();
  out["name"] = root.name();
  out["tag"] = root.tag();
  out["layer"] = root.layerName();
  out["active"] = root.activeOwn();
  out["position"] = FieldOpsFor<glm::vec3>().toJson(&root.node().localPosition());
  glm::vec3 euler = root.node().localEuler();
  out["rotation"] = FieldOpsFor<glm::vec3>().toJson(&euler);
  out["scale"] = FieldOpsFor<glm::vec3>().toJson(&root.node().localScale());
  Json components = Json::array();
  for (const auto& component : root.components()) {
    const ComponentType* type = component->type();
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
