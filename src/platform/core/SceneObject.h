#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Object.h"

namespace engine {

class Component;
class Node;
class Scene;

// A named thing in a scene: its node, its components, tag, layer and active flag.
class SceneObject final : public Object {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool HasTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);
  // Grows whenever any object's layer changes, so that a system keeping copies of layers
  // knows when to look them over.
  static uint64_t LayerChanges() { return layerChanges_; }
  // Grows whenever any object is created, renamed, shown or hidden, destroyed or moved in the
  // hierarchy (a new parent, another place among its siblings), so that code that looks over
  // objects by name or by place every frame can tell when there is nothing new to see.
  static uint64_t HierarchyChanges() { return hierarchyChanges_; }
  static void NoteHierarchyChanged() { ++hierarchyChanges_; }
  // Grows whenever a name may have come into a scene: an object is created, renamed or moved
  // to another scene. A name that no object bears stays unborne until then.
  static uint64_t NameChanges() { return nameChanges_; }
  static void NoteNameChanged() { ++nameChanges_; }
  std::string layerName() const;

  bool activeOwn() const { return activeOwn_; }
  bool activeInTree() const;
  void SetActive(bool active);

  // The node is held apart so that only the sources that move things need its header.
  Node& node() { return *node_; }
  const Node& node() const { return *node_; }
  // The object of this one's parent node; null at a root.
  SceneObject* parentObject() const;
  Scene& scene() const { return *scene_; }
  bool destroyRequested() const { return destroyRequested_; }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !IsGone(*c)) return typed;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !IsGone(*c)) out.push_back(typed);
    }
    return out;
  }
  // This object first, then its children depth-first. Inactive objects only when asked.
  template <class T>
  T* FindInChildren(bool includeInactive = false) {
    T* found = nullptr;
    WalkComponents(includeInactive, [&](Component& c) {
      if (!found) found = dynamic_cast<T*>(&c);
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindAllInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    WalkComponents(includeInactive, [&](Component& c) {
      if (auto* typed = dynamic_cast<T*>(&c)) out.push_back(typed);
    });
    return out;
  }
  template <class T>
  T* FindInParents() {
    for (SceneObject* o = this; o; o = o->parentObject()) {
      if (T* found = o->GetComponent<T>()) return found;
    }
    return nullptr;
  }

  template <class T>
  T* AddComponent() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  // Adds a component by its registered type name; null (with an error line) if unknown.
  Component* AddComponent(std::string_view typeName);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the named operation on every component of this object that has it.
  bool CallByName(std::string_view operation);

  // Internal: wiring used by the scene, loaders and instantiation.
  void Attach(std::unique_ptr<Component> component, bool runLifecycle = true);
  void HierarchyActivityMayHaveChanged(bool wasActive);

 private:
  friend class Scene;
  static bool IsGone(const Component& c);
  void WalkComponents(bool includeInactive, const std::function<void(Component&)>& visit);
  void PropagateActivity(bool nowActive);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  static inline uint64_t layerChanges_ = 0;
  static inline uint64_t hierarchyChanges_ = 0;
  static inline uint64_t nameChanges_ = 0;
  bool activeOwn_ = true;
  bool destroyRequested_ = false;
  size_t sceneSlot_ = 0;  // index in the scene's list of objects
  std::unique_ptr<Node> node_;
  std::vector<std::unique_ptr<Component>> components_;
};

// ---- reference field traits that need SceneObject -------------------------

template <class T>
Ref<T> FieldTraits<Ref<T>>::ResolveFrom(SceneObject* object) {
  if (!object) return {};
  if constexpr (std::is_same_v<T, SceneObject>) {
    return Ref<T>(object);
  } else {
    return Ref<T>(object->GetComponent<T>());
  }
}

template <class T>
std::string FieldTraits<Ref<T>>::TargetKind() {
  if constexpr (std::is_same_v<T, SceneObject>) {
    return "object";
  } else {
    return "matching component";
  }
}

std::string ObjectPathOf(const SceneObject& object);

template <class T>
void FieldTraits<Ref<T>>::Write(const Ref<T>& v, Json& out) {
  T* target = v.Get();
  if (!target) {
    jsonio::SetNull(out);
  } else if constexpr (std::is_same_v<T, SceneObject>) {
    jsonio::SetString(out, ObjectPathOf(*target));
  } else {
    jsonio::SetString(out, ObjectPathOf(target->object()));
  }
}

}  // namespace engine
