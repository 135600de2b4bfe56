#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace engine {

// Owns its scene objects. Ticking scenes run their components' hooks; a holding
// scene (loaded templates) keeps objects that never run.
class Scene {
 public:
  explicit Scene(std::string name, bool ticking = true);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  bool ticking() const { return ticking_; }

  SceneObject* CreateObject(std::string name, Node* parent = nullptr);
  // Copies a tree (with every component) into this scene; references inside the tree
  // are remapped to the copy, references outside it are kept.
  SceneObject* Instantiate(const SceneObject& original, Node* parent = nullptr, bool activate = true);
  SceneObject* Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                           Node* parent = nullptr);

  // Active objects only.
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  std::vector<SceneObject*> Roots() const;
  // While objects are being destroyed the list may hold empty slots.
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

  template <class T>
  void CollectComponents(std::vector<T*>& out, bool includeInactive) const {
    for (Component* c : components_) {
      if (!c || c->destroyRequested_ || c->destroyed_) continue;
      if (!includeInactive && !c->object().activeInTree()) continue;
      if (auto* typed = dynamic_cast<T*>(c)) out.push_back(typed);
    }
  }

  // The frame loop's phases for this scene.
  void RunFixedStep();
  void RunFrame();
  void RunLateFrame();
  // Ends what was destroyed this frame; returns true if anything went.
  bool FlushDestroyed();

  // Internal wiring.
  void Register(Component& component);
  void Unregister(Component& component);
  void RequestDestroy(SceneObject& object);
  void RequestDestroy(Component& component);
  void DestroyAllNow();
  // Moves a root object's whole tree to another scene.
  void MoveTree(SceneObject& root, Scene& destination);
  // Runs created/enabled hooks for a tree that was built without them.
  static void ActivateTree(SceneObject& root);

 private:
  friend class SceneObject;
  template <class Hook>
  void RunHook(std::vector<Component*>& list, Hook hook);
  void DestroyObjectNow(SceneObject& object);
  void DestroyComponentNow(Component& component);
  std::unique_ptr<SceneObject> TakeOut(SceneObject& object);
  void CompactLists();
  SceneObject* CopyWithRemap(const SceneObject& original, Node* parent);
  SceneObject* CopyTree(const SceneObject& original, Node* parent, CopyMap& map, std::vector<Component*>& copied);

  std::string name_;
  bool ticking_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;
  // The components whose class has each per-step hook, in the order they joined.
  std::vector<Component*> hookLists_[3];
  std::vector<Ref<SceneObject>> objectsToDestroy_;
  std::vector<Ref<Component>> componentsToDestroy_;
  bool componentsDirty_ = false;
  bool objectsDirty_ = false;
  // Names that Find did not find (code may look for an optional object every frame),
  // valid while SceneObject::HierarchyChanges() stays at missesVersion_.
  mutable uint64_t missesVersion_ = 0;
  mutable std::vector<std::string> misses_;
  // Names no object of the scene bears, valid while SceneObject::NameChanges() stays at
  // unborneVersion_.
  mutable uint64_t unborneVersion_ = 0;
  mutable std::vector<std::string> unborne_;
};

}  // namespace engine
