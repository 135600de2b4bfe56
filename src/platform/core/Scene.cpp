/*
 * Owns a scene's objects, finds, copies and moves them, and runs the step hooks of their
 * components. Copying builds and remaps a whole tree before activating it. Destruction is only
 * queued by RequestDestroy; FlushDestroyed carries it out. Each object and component stores its
 * own index into the scene's lists, so removal just empties a slot, and CompactLists later closes
 * the gaps and renumbers the survivors. Loops over objects_ therefore have to expect null entries.
 */
#include "platform/core/Scene.h"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <functional>
#include <typeindex>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace engine {

Scene::Scene(std::string name, bool ticking) : name_(std::move(name)), ticking_(ticking) {}

Scene::~Scene() { DestroyAllNow(); }

SceneObject* Scene::CreateObject(std::string name, Node* parent) {
  SceneObject::NoteHierarchyChanged();
  SceneObject::NoteNameChanged();
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject* object = objects_.back().get();
  // Lets TakeOut reach the object without a search, so it must match the position in objects_.
  object->sceneSlot_ = objects_.size() - 1;
  if (parent) object->node().SetParent(parent, false);
  return object;
}

// Returns the first active object of that name that is not waiting for destruction. Failed
// searches are remembered in two lists, so repeated lookups of an absent name skip the scan.
SceneObject* Scene::Find(std::string_view name) const {
  constexpr size_t kMissesKept = 32;
  // These names belong to objects that were inactive or being destroyed, so any hierarchy change
  // may make them findable.
  if (missesVersion_ != SceneObject::HierarchyChanges()) {
    misses_.clear();
    missesVersion_ = SceneObject::HierarchyChanges();
  }
  if (unborneVersion_ != SceneObject::NameChanges()) {
    unborne_.clear();
    unborneVersion_ = SceneObject::NameChanges();
  }
  if (std::find(unborne_.begin(), unborne_.end(), name) != unborne_.end()) return nullptr;
  if (std::find(misses_.begin(), misses_.end(), name) != misses_.end()) return nullptr;
  bool borne = false;
  for (const auto& object : objects_) {
    if (!object || object->name() != name) continue;
    if (!object->destroyRequested() && object->activeInTree()) return object.get();
    borne = true;
  }
  // A name no object bears is not found however objects are shown, hidden or moved.
  auto& kept = borne ? misses_ : unborne_;
  // Once 32 names are kept, further misses are simply searched for again each time.
  if (kept.size() < kMissesKept) kept.emplace_back(name);
  return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& object : objects_) {
    if (object && object->tag() == tag && !object->destroyRequested() && object->activeInTree()) {
      return object.get();
    }
  }
  return nullptr;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> found;
  for (const auto& object : objects_) {
    if (object && object->tag() == tag && !object->destroyRequested() && object->activeInTree()) {
      found.push_back(object.get());
    }
  }
  return found;
}

// Unlike the searches above, this includes inactive objects and those waiting for destruction.
std::vector<SceneObject*> Scene::Roots() const {
  std::vector<SceneObject*> roots;
  for (const auto& object : objects_) {
    if (object && !object->node().parent()) roots.push_back(object.get());
  }
  return roots;
}

// ---- instantiate ------------------------------------------------------------

SceneObject* Scene::CopyTree(const SceneObject& original, Node* parent, CopyMap& map, std::vector<Component*>& copied) {
  SceneObject* copy = CreateObject(original.name());
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  // The flag is written directly, so the hierarchy change has to be noted by hand for Find to drop
  // its remembered misses.
  copy->activeOwn_ = original.activeOwn_;
  SceneObject::NoteHierarchyChanged();
  if (parent) copy->node().SetParent(parent, false);
  const Node& from = original.node();
  copy->node().SetLocalPosition(from.localPosition());
  copy->node().SetLocalRotation(from.localRotation());
  copy->node().SetLocalScale(from.localScale());
  // Objects and components are both entered, so that Remap can later look up the copy of either.
  map.Add(&original, copy);
  for (const auto& component : original.components_) {
    if (component->destroyed_) continue;
    const ComponentType* type = component->type();
    if (!type) {
      spdlog::error("Cannot copy an unregistered component on \"{}\"", original.name());
      continue;
    }
    std::unique_ptr<Component> clone = type->create();
    type->fields.Copy(clone.get(), component.get());
    clone->enabled_ = component->enabled_;
    map.Add(component.get(), clone.get());
    // The raw pointer stays good after the move below, which passes on ownership without moving
    // the component itself.
    copied.push_back(clone.get());
    copy->Attach(std::move(clone), false);
  }
  for (Node* child : from.children()) CopyTree(child->object(), &copy->node(), map, copied);
  return copy;
}

SceneObject* Scene::CopyWithRemap(const SceneObject& original, Node* parent) {
  CopyMap map;
  std::vector<Component*> copied;
  // Copied without a parent and attached only at the end. If the parent lies inside the original,
  // attaching first would add the copy to the tree still being walked.
  SceneObject* root = CopyTree(original, nullptr, map, copied);
  // A second pass, because a field may refer to something copied later; only now is the map
  // complete.
  for (Component* c : copied) {
    if (const ComponentType* type = c->type()) type->fields.Remap(c, map);
  }
  if (parent) root->node().SetParent(parent, false);
  return root;
}

// With activate false, the caller gets the finished copy without ActivateTree having been run on
// it.
SceneObject* Scene::Instantiate(const SceneObject& original, Node* parent, bool activate) {
  SceneObject* root = CopyWithRemap(original, parent);
  if (activate) ActivateTree(*root);
  return root;
}

SceneObject* Scene::Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                                Node* parent) {
  SceneObject* root = CopyWithRemap(original, parent);
  // Set before activation, so the tree is already at its final pose when it becomes active.
  root->node().SetWorldPose(position, rotation);
  ActivateTree(*root);
  return root;
}

void Scene::ActivateTree(SceneObject& root) {
  // Nothing is started in a scene that does not tick or under an inactive parent.
  if (!root.scene().ticking() || !root.activeInTree()) return;
  root.PropagateActivity(true);
}

// ---- frame phases -------------------------------------------------------------

template <class Hook>
void Scene::RunHook(std::vector<Component*>& list, Hook hook) {
  // The count is fixed up front, so components registered by a hook wait for the next run.
  // Indexing stays valid if the list grows meanwhile.
  size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    // Checked at each turn, since an earlier hook in the same run may have disabled this
    // component, requested its destruction or emptied its slot.
    if (c && c->running_ && !c->destroyRequested_ && !c->destroyed_) hook(*c);
  }
}

namespace {
// The position here is the index into hookLists_ and hookSlots_: 0 fixed step, 1 frame, 2 late
// frame.
constexpr uint8_t kHookOfList[3] = {kFixedStepHook, kFrameHook, kLateFrameHook};
}  // namespace

void Scene::RunFixedStep() {
  RunHook(hookLists_[0], [](Component& c) { c.OnFixedStep(); });
}

void Scene::RunFrame() {
  RunHook(hookLists_[1], [](Component& c) { c.OnFrame(); });
}

void Scene::RunLateFrame() {
  RunHook(hookLists_[2], [](Component& c) { c.OnLateFrame(); });
}

void Scene::Register(Component& component) {
  // In a scene that does not tick, components enter no list, so their step hooks do not run.
  if (!ticking_) return;
  component.sceneSlot_ = components_.size();
  components_.push_back(&component);
  const ComponentType* type = component.type();
  // A component without a registered type goes into all three lists. A type with only kFrameHook
  // goes into hookLists_[1] alone.
  uint8_t hooks = type ? type->stepHooks : uint8_t{kEveryStepHook};
  for (int list = 0; list < 3; ++list) {
    if (!(hooks & kHookOfList[list])) continue;
    component.hookSlots_[list] = hookLists_[list].size();
    hookLists_[list].push_back(&component);
  }
}

void Scene::Unregister(Component& component) {
  size_t slot = component.sceneSlot_;
  // Acts only if the slot really holds this component, so a second call, or one for a component
  // that was never registered, changes nothing in the lists.
  if (slot < components_.size() && components_[slot] == &component) {
    components_[slot] = nullptr;
    // This flag covers the hook lists too, because whatever is in one of them is also in
    // components_.
    componentsDirty_ = true;
  }
  component.sceneSlot_ = SIZE_MAX;
  for (int list = 0; list < 3; ++list) {
    size_t hookSlot = component.hookSlots_[list];
    if (hookSlot < hookLists_[list].size() && hookLists_[list][hookSlot] == &component) {
      hookLists_[list][hookSlot] = nullptr;
    }
    component.hookSlots_[list] = SIZE_MAX;
  }
}

// Empty slots left by destruction and moves go in one pass; every survivor learns its new place.
void Scene::CompactLists() {
  // For example, [A, null, B] becomes [A, B], and B's stored slot goes from 2 to 1.
  if (componentsDirty_) {
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->sceneSlot_ = i;
    for (int list = 0; list < 3; ++list) {
      std::erase(hookLists_[list], nullptr);
      for (size_t i = 0; i < hookLists_[list].size(); ++i) hookLists_[list][i]->hookSlots_[list] = i;
    }
    componentsDirty_ = false;
  }
  if (objectsDirty_) {
    std::erase(objects_, nullptr);
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->sceneSlot_ = i;
    objectsDirty_ = false;
  }
}

// Hands ownership to the caller and leaves a null slot behind. Gives null if this scene does not
// hold the object.
std::unique_ptr<SceneObject> Scene::TakeOut(SceneObject& object) {
  size_t slot = object.sceneSlot_;
  if (slot >= objects_.size() || objects_[slot].get() != &object) return nullptr;
  objectsDirty_ = true;
  return std::move(objects_[slot]);
}

// ---- destruction ---------------------------------------------------------------

void Scene::RequestDestroy(SceneObject& object) {
  if (object.destroyRequested_) return;
  // The whole subtree is marked but only its top is queued, so a later request for a child returns
  // early. Find also skips marked objects from here on.
  object.node().Walk([](Node& n) { n.object().destroyRequested_ = true; });
  objectsToDestroy_.emplace_back(&object);
}

void Scene::RequestDestroy(Component& component) {
  if (component.destroyRequested_) return;
  component.destroyRequested_ = true;
  componentsToDestroy_.emplace_back(&component);
}

bool Scene::FlushDestroyed() {
  bool any = false;
  // Destroying may request more destruction (from OnDestroy); loop until quiet.
  while (!componentsToDestroy_.empty() || !objectsToDestroy_.empty()) {
    any = true;
    // The queue is moved aside first, so requests made by the hooks go into a fresh one and are
    // handled in the next round.
    auto components = std::move(componentsToDestroy_);
    componentsToDestroy_.clear();
    for (auto& ref : components) {
      // An entry may have died since it was queued, for instance along with its owner or parent.
      if (Component* c = ref.Get()) DestroyComponentNow(*c);
    }
    auto objects = std::move(objectsToDestroy_);
    objectsToDestroy_.clear();
    for (auto& ref : objects) {
      if (SceneObject* o = ref.Get()) DestroyObjectNow(*o);
    }
  }
  CompactLists();
  return any;
}

void Scene::DestroyComponentNow(Component& component) {
  Engine::Current().coroutines().StopAll(component);
  if (component.running_) {
    // Cleared before the hook, so the component no longer counts as running while OnDisable
    // executes.
    component.running_ = false;
    component.OnDisable();
  }
  if (component.created_ && !component.destroyed_) component.OnDestroy();
  component.destroyed_ = true;
  // Has to come before the erase below, which frees the component and leaves the reference
  // dangling.
  Unregister(component);
  SceneObject& owner = *component.owner_;
  auto& list = owner.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
  if (it != list.end()) list.erase(it);
  owner.node().NoteTreeChanged();
}

void Scene::DestroyObjectNow(SceneObject& object) {
  std::vector<SceneObject*> tree;
  // Walk lists parents before children; the last loop depends on that order.
  object.node().Walk([&](Node& n) { tree.push_back(&n.object()); });
  for (SceneObject* o : tree) {
    for (auto& c : o->components_) {
      Engine::Current().coroutines().StopAll(*c);
      if (c->running_) {
        c->running_ = false;
        c->OnDisable();
      }
    }
  }
  // Starts only after the whole tree has been disabled, so OnDestroy can still reach other objects
  // of the tree, none of them freed yet.
  for (SceneObject* o : tree) {
    for (auto& c : o->components_) {
      if (c->created_ && !c->destroyed_) c->OnDestroy();
      c->destroyed_ = true;
      Unregister(*c);
    }
  }
  object.node().SetParent(nullptr, false);
  // Children first, so no node outlives its parent's bookkeeping.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) TakeOut(**it).reset();
}

void Scene::DestroyAllNow() {
  for (auto& object : Roots()) RequestDestroy(*object);
  // FlushDestroyed needs the engine for its coroutines. Without one, the objects are freed and no
  // OnDisable or OnDestroy is called from here.
  if (Engine::HasCurrent()) {
    FlushDestroyed();
  } else {
    objects_.clear();
  }
}

void Scene::MoveTree(SceneObject& root, Scene& destination) {
  if (&destination == this) return;
  // Detached with its world pose kept, so the tree stays in place and no parent link crosses
  // between the scenes.
  root.node().SetParent(nullptr, true);
  std::vector<SceneObject*> tree;
  root.node().Walk([&](Node& n) { tree.push_back(&n.object()); });
  for (SceneObject* o : tree) {
    std::unique_ptr<SceneObject> owned = TakeOut(*o);
    if (!owned) continue;
    // The new slot is the size before the push, which is where the object lands.
    owned->sceneSlot_ = destination.objects_.size();
    destination.objects_.push_back(std::move(owned));
    SceneObject::NoteHierarchyChanged();
    SceneObject::NoteNameChanged();
    o->scene_ = &destination;
    for (auto& c : o->components_) {
      // Must precede Register, which overwrites the slot numbers needed to find the old entries.
      // If the destination does not tick, the component ends up in no list.
      Unregister(*c);
      destination.Register(*c);
    }
  }
  // Only this scene has gaps to close; the destination was just appended to.
  CompactLists();
}

}  // namespace engine
