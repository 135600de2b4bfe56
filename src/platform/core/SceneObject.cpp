/*
 * Keeps a scene object's name, layer and active flag, and runs its components' lifecycle hooks
 * when its place in the live tree changes. SetActive, and callers that report through
 * HierarchyActivityMayHaveChanged, compare activity before and after a change, and a difference
 * goes to PropagateActivity. Attach brings in new components by a similar route: create, enable,
 * then a start queued with the engine. Renames and visibility changes also bump shared counters
 * that let others drop cached lookups.
 */
#include "platform/core/SceneObject.h"

#include <spdlog/spdlog.h>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), node_(std::make_unique<Node>(*this)) {}

// Defaulted here because Node and Component are only forward declared in the header, and the
// unique_ptr members need the complete types to delete them.
SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
  // A layer outside 0 to 31 falls back to 0, so 32 and -1 both give 0. The counter moves only on a
  // real change.
  int valid = layer < 0 || layer > 31 ? 0 : layer;
  if (valid == layer_) return;
  layer_ = valid;
  ++layerChanges_;
}

std::string SceneObject::layerName() const { return Layers::Name(layer_); }

SceneObject* SceneObject::parentObject() const {
  Node* parent = node_->parent();
  return parent ? &parent->object() : nullptr;
}

bool SceneObject::activeInTree() const {
  for (const Node* n = node_.get(); n; n = n->parent()) {
    if (!n->object().activeOwn_) return false;
  }
  return true;
}

void SceneObject::SetName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  node_->NoteTreeChanged();
  NoteHierarchyChanged();
  NoteNameChanged();
}

void SceneObject::SetActive(bool active) {
  if (active == activeOwn_) return;
  // Must be read before the flag changes, or there is nothing to compare with afterwards.
  bool wasActive = activeInTree();
  activeOwn_ = active;
  node_->NoteTreeChanged();
  NoteHierarchyChanged();
  HierarchyActivityMayHaveChanged(wasActive);
}

void SceneObject::HierarchyActivityMayHaveChanged(bool wasActive) {
  bool nowActive = activeInTree();
  // Under a hidden parent both values are false, so toggling a child's own flag runs no hooks.
  if (nowActive != wasActive) PropagateActivity(nowActive);
}

// Lives here because the header's templates see Component only as an incomplete type.
bool SceneObject::IsGone(const Component& c) { return c.destroyed_; }

void SceneObject::PropagateActivity(bool nowActive) {
  if (!scene_->ticking()) return;
  // Objects below an inactive child keep their state; only this subtree's live part changes.
  std::vector<SceneObject*> affected;
  // The list is gathered before any hook runs, since hooks may change the hierarchy being walked.
  std::function<void(SceneObject&)> collect = [&](SceneObject& object) {
    affected.push_back(&object);
    for (Node* child : object.node_->children()) {
      if (child->object().activeOwn_) collect(child->object());
    }
  };
  collect(*this);
  if (nowActive) {
    for (SceneObject* object : affected) {
      // Indexed loop, because a hook may add components and reallocate the vector; the reference
      // stays good as each component has its own allocation.
      for (size_t i = 0; i < object->components_.size(); ++i) {
        Component& c = *object->components_[i];
        if (!c.created_ && !c.destroyed_) {
          // Set before the call so that a nested activation cannot create it twice.
          c.created_ = true;
          c.OnCreate();
        }
      }
    }
    // A second pass, so every OnCreate in the subtree comes before this pass's first OnEnable.
    // Activity is checked again because an earlier hook may have hidden the object.
    for (SceneObject* object : affected) {
      for (size_t i = 0; i < object->components_.size(); ++i) {
        Component& c = *object->components_[i];
        if (c.enabled_ && !c.running_ && !c.destroyed_ && object->activeInTree()) {
          c.running_ = true;
          c.OnEnable();
          // A component that has already started is enabled again without a second start.
          if (!c.started_) Engine::Current().QueueStart(c);
        }
      }
    }
  } else {
    for (SceneObject* object : affected) {
      for (size_t i = 0; i < object->components_.size(); ++i) {
        Component& c = *object->components_[i];
        Engine::Current().coroutines().StopAll(c);
        if (c.running_) {
          c.running_ = false;
          c.OnDisable();
        }
      }
    }
  }
}

Component* SceneObject::AddComponent(std::string_view typeName) {
  const ComponentType* type = ComponentRegistry::Get().Find(typeName);
  if (!type) {
    spdlog::error("No component type \"{}\" (adding to \"{}\")", typeName, name_);
    return nullptr;
  }
  auto owned = type->create();
  Component* raw = owned.get();
  Attach(std::move(owned));
  return raw;
}

void SceneObject::Attach(std::unique_ptr<Component> component, bool runLifecycle) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  node_->NoteTreeChanged();
  scene_->Register(c);
  // The component is owned and registered by now; without the hooks it waits for a later
  // activation.
  if (!runLifecycle || !scene_->ticking() || !activeInTree()) return;
  c.created_ = true;
  c.OnCreate();
  // OnCreate may have disabled, destroyed or hidden the component, or already set it running
  // through a nested activation.
  if (c.enabled_ && !c.destroyed_ && activeInTree() && !c.running_) {
    c.running_ = true;
    c.OnEnable();
    Engine::Current().QueueStart(c);
  }
}

bool SceneObject::CallByName(std::string_view operation) {
  bool handled = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    if (!components_[i]->destroyed_ && components_[i]->CallOperation(operation)) handled = true;
  }
  return handled;
}

void SceneObject::WalkComponents(bool includeInactive, const std::function<void(Component&)>& visit) {
  // Ancestors are checked once here; below this point each object's own flag is enough.
  if (!includeInactive && !activeInTree()) return;
  std::function<void(SceneObject&)> walk = [&](SceneObject& object) {
    if (!includeInactive && !object.activeOwn_) return;
    for (auto& c : object.components_) {
      if (!c->destroyed_) visit(*c);
    }
    for (Node* child : object.node_->children()) walk(child->object());
  };
  walk(*this);
}

std::string ObjectPathOf(const SceneObject& object) {
  std::string path = object.name();
  // Builds from the leaf upwards, giving for example "Root/Arm/Hand".
  for (const Node* n = object.node().parent(); n; n = n->parent()) path = n->object().name() + "/" + path;
  return path;
}

}  // namespace engine
