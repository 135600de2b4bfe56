/*
 * Turns a component's enabled flag into lifecycle callbacks, and forwards its named operations,
 * delayed calls and coroutines to the current engine. OnCreate runs once, before the first
 * OnEnable, and running_ keeps OnEnable and OnDisable paired.
 */
#include "platform/core/Component.h"

#include <typeindex>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"

namespace engine {

Component::~Component() {
  // A component can outlive the engine, so the engine is checked for first.
  if (Engine::HasCurrent()) Engine::Current().coroutines().StopAll(*this);
}

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // The flag is already stored, but no callback runs here while the component is detached,
  // destroyed, inactive or in a scene that isn't ticking.
  if (!owner_ || destroyed_ || !owner_->scene().ticking() || !owner_->activeInTree()) return;
  if (enabled) {
    if (!created_) {
      // Set before the callback, so a SetEnabled call inside OnCreate can't run it again.
      created_ = true;
      OnCreate();
    }
    // Checked again because OnCreate may have disabled the component, or switched it off and on,
    // which has already run OnEnable.
    if (!running_ && enabled_) {
      running_ = true;
      OnEnable();
      if (!started_) Engine::Current().QueueStart(*this);
    }
  } else if (running_) {
    running_ = false;
    OnDisable();
  }
}

const ComponentType* Component::type() const { return ComponentRegistry::Get().Find(std::type_index(typeid(*this))); }

bool Component::CallOperation(std::string_view operation) {
  const ComponentType* t = type();
  if (!t) return false;
  const OperationInfo* op = t->fields.FindOperation(operation);
  if (!op) return false;
  op->call(this);
  return true;
}

void Component::StartRoutine(Coroutine&& routine) { Engine::Current().coroutines().Start(*this, routine.Release()); }

void Component::StopRoutines() { Engine::Current().coroutines().StopAll(*this, false); }

void Component::CallLater(std::string_view operation, float delay) {
  Engine::Current().coroutines().Schedule(*this, operation, delay, -1);
}

void Component::CallEvery(std::string_view operation, float delay, float rate) {
  Engine::Current().coroutines().Schedule(*this, operation, delay, rate);
}

void Component::CancelCalls(std::string_view operation) {
  Engine::Current().coroutines().CancelCalls(*this, operation);
}

bool Component::HasPendingCall(std::string_view operation) const {
  return Engine::Current().coroutines().HasPendingCall(*this, operation);
}

}  // namespace engine
