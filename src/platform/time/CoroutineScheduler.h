#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/time/Coroutine.h"

namespace engine {

class Component;

// Runs the timed sequences and the delayed calls of all components, once a frame.
class CoroutineScheduler {
 public:
  ~CoroutineScheduler();

  void Start(Component& owner, Coroutine::Handle routine);
  void StartChild(Coroutine::Handle parent, Coroutine::Handle child);
  void StopAll(const Component& owner, bool alsoDelayedCalls = true);

  void Schedule(Component& owner, std::string_view operation, double delay, double rate);
  void CancelCalls(const Component& owner, std::string_view operation);
  bool HasPendingCall(const Component& owner, std::string_view operation) const;

  // Resumes what is due; stops sequences whose object is gone or inactive.
  void Update();
  size_t runningCount() const { return routines_.size(); }

 private:
  struct Running {
    Ref<Component> owner;
    Coroutine::Handle handle;
  };
  struct Delayed {
    Ref<Component> owner;
    std::string operation;
    double due;
    double rate;  // < 0: once
    bool cancelled = false;
  };
  static bool Due(const WaitState& wait);
  bool Resume(Running& routine);  // false once finished
  void SetOwnerOf(Coroutine::Handle handle, Component& owner);

  std::vector<Running> routines_;
  std::vector<Delayed> delayed_;
  Component* startingOwner_ = nullptr;
  Coroutine::Handle resuming_;  // the sequence running right now
  bool stopResuming_ = false;   // it asked for its own stop
};

}  // namespace engine
