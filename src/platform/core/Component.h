#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace engine {

class Coroutine;
struct ComponentType;
struct TriggerEvent;
struct CollisionEvent;
class Scene;

// Behaviour attached to a scene object. Override the hooks you need; they run only
// while the component is enabled and its object is active in the hierarchy.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& object() const { return *owner_; }
  Node& node() const { return owner_->node(); }
  Scene& scene() const { return owner_->scene(); }
  const std::string& name() const { return owner_->name(); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isLive() const { return enabled_ && owner_->activeInTree(); }
  bool destroyRequested() const { return destroyRequested_; }

  template <class T>
  T* GetComponent() const {
    return owner_->GetComponent<T>();
  }

  // The registered type (name, fields, operations); null for unregistered classes.
  const ComponentType* type() const;
  // Calls a named operation of this component; false when it has none of that name.
  bool CallOperation(std::string_view operation);

  // Timed sequences: they stop when the object is destroyed or deactivated.
  void StartRoutine(Coroutine&& routine);
  void StopRoutines();
  // Delayed and repeated calls of named operations, on game time.
  void CallLater(std::string_view operation, float delay);
  void CallEvery(std::string_view operation, float delay, float rate);
  void CancelCalls(std::string_view operation = {});
  bool HasPendingCall(std::string_view operation = {}) const;

  // Runs OnStart the first time only (the engine calls it before the first frame).
  void RunStartOnce() {
    if (started_) return;
    started_ = true;
    OnStart();
  }

  // Lifecycle hooks.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnFixedStep() {}
  virtual void OnLateFrame() {}
  virtual void OnTriggerEntered(const TriggerEvent&) {}
  virtual void OnCollisionEntered(const CollisionEvent&) {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;  // OnCreate has run
  bool running_ = false;  // OnEnable has run without a matching OnDisable
  bool started_ = false;  // OnStart has run
  bool startQueued_ = false;
  bool destroyRequested_ = false;
  bool destroyed_ = false;       // OnDestroy has run
  size_t sceneSlot_ = SIZE_MAX;  // index in the scene's list of components
  // Index in the scene's list for each per-step hook (fixed step, frame, late frame).
  size_t hookSlots_[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
};

}  // namespace engine
