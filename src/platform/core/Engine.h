#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Scene.h"
#include "platform/time/CoroutineScheduler.h"
#include "platform/time/Random.h"
#include "platform/time/Time.h"

namespace engine {

// Where the last frame's real time went, in seconds.
struct FrameCost {
  double logic = 0;    // every hook, sequence and system but physics and rendering
  double physics = 0;  // the systems' turns after each fixed step (the physics world's step)
  double render = 0;   // the systems' render turns (drawing and presenting)
  // The processor time the calling thread spent in the render turns. A software rasteriser's
  // own threads are not in it, nor the time spent waiting for them, so it moves far less with
  // the machine's load than `render`.
  double renderProcessor = 0;
};

// One running game: its scenes, clock, random generator and systems. Exactly one
// is current at a time; tests make their own.
class Engine {
 public:
  explicit Engine(uint64_t seed = 0);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  Time& time() { return time_; }
  Random& random() { return random_; }
  CoroutineScheduler& coroutines() { return coroutines_; }

  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }
  Scene& holdingScene() { return *holding_; }
  // Replaces the active scene at the end of this frame; build fills the new scene.
  void RequestSceneSwitch(std::string name, std::function<void(Scene&)> build);
  bool sceneSwitchPending() const { return pendingSwitch_ != nullptr; }
  // Makes the switch asked for now, between frames (before the first frame, so that it
  // draws the first scene rather than an empty one).
  void SwitchSceneNow() {
    if (pendingSwitch_) SwitchScene();
  }
  // Objects that survive scene loads.
  void KeepAcrossScenes(SceneObject& object);

  // Systems are made on first use and live as long as the engine.
  template <class S>
  S& System() {
    // Asked for many times a frame: each class keeps a slot here instead of a lookup by type.
    static const size_t slot = NewSystemSlot();
    if (slot < systemSlots_.size() && systemSlots_[slot]) return *static_cast<S*>(systemSlots_[slot]);
    S& system = SystemByType<S>();
    if (slot >= systemSlots_.size()) systemSlots_.resize(slot + 1, nullptr);
    systemSlots_[slot] = &system;
    return system;
  }
  template <class S>
  S* FindSystem() {
    auto it = systemIndex_.find(std::type_index(typeid(S)));
    return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
  }

  // Whether anyone sees what the game draws (a window shows it) and hears what it plays
  // (the sound card, or a capture of the mix). In a headless run nobody does: work that
  // only feeds a screen or a speaker may rest then. Nothing that decides a race asks.
  bool watched() const { return watched_; }
  bool heard() const { return heard_; }
  void SetWatched(bool watched) { watched_ = watched; }
  void SetHeard(bool heard) { heard_ = heard; }

  // One frame of the loop.
  void Tick(float realDeltaTime);
  const FrameCost& lastFrameCost() const { return frameCost_; }
  void RequestQuit(int exitCode = 0) {
    quitRequested_ = true;
    exitCode_ = exitCode;
  }
  bool quitRequested() const { return quitRequested_; }
  int exitCode() const { return exitCode_; }

  // Search over the running scenes (active and persistent), active objects only.
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    auto all = FindComponents<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    active_->CollectComponents(out, includeInactive);
    persistent_->CollectComponents(out, includeInactive);
    return out;
  }

  // Queues a component's before-first-frame hook.
  void QueueStart(Component& component);
  void FlushStarts();
  void DestroyLater(SceneObject& object, double seconds);

 private:
  void RunFixedSteps();
  void EndOfFrame();
  void SwitchScene();

  Time time_;
  Random random_;
  CoroutineScheduler coroutines_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> holding_;
  std::unique_ptr<Scene> active_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unordered_map<std::type_index, EngineSystem*> systemIndex_;
  std::vector<EngineSystem*> systemSlots_;  // by the slot of each system class
  static size_t NewSystemSlot();
  template <class S>
  S& SystemByType() {
    auto key = std::type_index(typeid(S));
    auto it = systemIndex_.find(key);
    if (it != systemIndex_.end()) return *static_cast<S*>(it->second);
    auto owned = std::make_unique<S>();
    S* raw = owned.get();
    systemIndex_[key] = raw;
    systems_.push_back(std::move(owned));
    return *raw;
  }
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<std::pair<Ref<SceneObject>, double>> timedDestroys_;
  struct PendingSwitch {
    std::string name;
    std::function<void(Scene&)> build;
  };
  std::unique_ptr<PendingSwitch> pendingSwitch_;
  Engine* previous_ = nullptr;
  FrameCost frameCost_;
  bool quitRequested_ = false;
  int exitCode_ = 0;
  bool watched_ = false;
  bool heard_ = false;
};

// Short forms used throughout the game.
inline SceneObject* Find(std::string_view name) { return Engine::Current().Find(name); }
inline SceneObject* FindWithTag(std::string_view tag) { return Engine::Current().FindWithTag(tag); }
inline std::vector<SceneObject*> FindAllWithTag(std::string_view tag) { return Engine::Current().FindAllWithTag(tag); }
template <class T>
T* FindComponent(bool includeInactive = false) {
  return Engine::Current().FindComponent<T>(includeInactive);
}
template <class T>
std::vector<T*> FindComponents(bool includeInactive = false) {
  return Engine::Current().FindComponents<T>(includeInactive);
}
SceneObject* CreateObject(std::string name, Node* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, Node* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                         Node* parent = nullptr);
void Destroy(SceneObject* object);
void Destroy(Component* component);
void DestroyAfter(SceneObject* object, float seconds);

}  // namespace engine
