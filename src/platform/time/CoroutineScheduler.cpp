/*
 * Owns the frames of running sequences and a list of calls to make later, and drives both from
 * Update. Start runs a sequence to its first wait; from then on Update resumes it whenever Due
 * finds its wait over. Resumed code can call back into this class, so entries are mostly nulled or
 * marked cancelled and removed at the end of each pass. Handles are looked up again after a resume
 * because the list may have moved.
 */
#include "platform/time/CoroutineScheduler.h"

#include <spdlog/spdlog.h>
#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace engine {

CoroutineScheduler::~CoroutineScheduler() {
  for (auto& routine : routines_) {
    if (routine.handle) routine.handle.destroy();
  }
}

// Takes ownership of the handle: the frame is destroyed here if the owner is inactive, or if the
// sequence ends before its first wait.
void CoroutineScheduler::Start(Component& owner, Coroutine::Handle routine) {
  if (!routine) return;
  if (!owner.object().activeInTree()) {
    spdlog::warn("Timed sequence not started: \"{}\" is inactive", owner.name());
    routine.destroy();
    return;
  }
  routines_.push_back({Ref<Component>(&owner), routine});
  // Runs at once up to its first wait, like a plain call would.
  size_t index = routines_.size() - 1;
  // Saved and restored because the sequence may itself start others, each with its own owner.
  Component* previous = startingOwner_;
  startingOwner_ = &owner;
  bool alive = Resume(routines_[index]);
  startingOwner_ = previous;
  if (!alive) {
    // Searched by handle, as starts made by the sequence may have changed the list.
    auto it = std::find_if(routines_.begin(), routines_.end(), [&](const Running& r) { return r.handle == routine; });
    if (it != routines_.end()) {
      it->handle.destroy();
      routines_.erase(it);
    }
  }
}

void CoroutineScheduler::StartChild(Coroutine::Handle parent, Coroutine::Handle child) {
  Component* owner = nullptr;
  for (auto& routine : routines_) {
    if (routine.handle == parent) owner = routine.owner.Get();
  }
  if (!owner) owner = startingOwner_;
  // Set before Start, which runs the child at once and may destroy its frame if it ends without
  // waiting. The shared flag is then already true, and the parent is due at the next Update.
  parent.promise().wait = {WaitState::Kind::Child, 0, 0, {}, child.promise().finished};
  if (owner) Start(*owner, child);
}

// Clears handles without erasing the entries, because Update may be walking the list further up
// the stack; its clean-up drops them.
void CoroutineScheduler::StopAll(const Component& owner, bool alsoDelayedCalls) {
  for (auto& routine : routines_) {
    if (routine.owner.Get() != &owner || !routine.handle) continue;
    if (routine.handle == resuming_) {
      stopResuming_ = true;  // destroyed once it has suspended
      continue;
    }
    routine.handle.destroy();
    routine.handle = nullptr;
  }
  if (!alsoDelayedCalls) return;
  for (auto& call : delayed_) {
    if (call.owner.Get() == &owner) call.cancelled = true;
  }
}

void CoroutineScheduler::Schedule(Component& owner, std::string_view operation, double delay, double rate) {
  delayed_.push_back({Ref<Component>(&owner), std::string(operation), Time::Current().time() + delay, rate});
}

// An empty operation matches every call of the owner.
void CoroutineScheduler::CancelCalls(const Component& owner, std::string_view operation) {
  for (auto& call : delayed_) {
    if (call.owner.Get() == &owner && (operation.empty() || call.operation == operation)) call.cancelled = true;
  }
}

bool CoroutineScheduler::HasPendingCall(const Component& owner, std::string_view operation) const {
  return std::any_of(delayed_.begin(), delayed_.end(), [&](const Delayed& call) {
    return !call.cancelled && call.owner.Get() == &owner && (operation.empty() || call.operation == operation);
  });
}

// None counts as due, so a sequence that suspended without recording a wait goes on at the next
// Update. A condition is called again at each check until it holds.
bool CoroutineScheduler::Due(const WaitState& wait) {
  const Time& time = Time::Current();
  switch (wait.kind) {
    case WaitState::Kind::None:
      return true;
    case WaitState::Kind::NextFrame:
      return time.frameCount() > wait.afterFrame;
    case WaitState::Kind::GameSeconds:
      return time.time() >= wait.until;
    case WaitState::Kind::RealSeconds:
      return time.realTime() >= wait.until;
    case WaitState::Kind::Until:
      return !wait.condition || wait.condition();
    case WaitState::Kind::Child:
      return !wait.childFinished || *wait.childFinished;
  }
  return true;
}

bool CoroutineScheduler::Resume(Running& routine) {
  // Copied first, because a sequence started during the resume can grow routines_ and invalidate
  // the reference passed in by Start.
  Coroutine::Handle handle = routine.handle;
  handle.promise().wait = {};
  // Resumes nest: a parent awaiting a child runs the child's first part inside its own resume.
  // Saving both fields keeps a stop request for the inner sequence from reaching the outer one.
  Coroutine::Handle outer = resuming_;
  bool outerStop = stopResuming_;
  resuming_ = handle;
  stopResuming_ = false;
  handle.resume();
  bool stopped = stopResuming_;
  resuming_ = outer;
  stopResuming_ = outerStop;
  return !handle.done() && !stopped;
}

void CoroutineScheduler::Update() {
  size_t count = routines_.size();
  // The count is fixed beforehand, so sequences started during this pass, which have already run
  // to their first wait, are first checked in the next Update. The second bound covers a list that
  // shrank meanwhile.
  for (size_t i = 0; i < count && i < routines_.size(); ++i) {
    Component* owner = routines_[i].owner.Get();
    Coroutine::Handle handle = routines_[i].handle;
    if (!handle) continue;
    // Tested even when the wait is not over, so a sequence found inactive here ends for good and
    // does not go on when its object is activated again.
    bool stop =
        !owner || owner->destroyRequested() || !owner->object().activeInTree() || owner->object().destroyRequested();
    if (stop) {
      handle.destroy();
      routines_[i].handle = nullptr;
      continue;
    }
    if (!Due(handle.promise().wait)) continue;
    Running copy = routines_[i];  // Resume may start new sequences and move the vector
    if (!Resume(copy)) {
      for (auto& r : routines_) {
        if (r.handle == handle) {
          r.handle.destroy();
          r.handle = nullptr;
        }
      }
    }
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Running& r) { return !r.handle; }),
                  routines_.end());

  double now = Time::Current().time();
  size_t callCount = delayed_.size();
  // Calls scheduled by an operation are appended beyond callCount and wait for the next Update.
  // Nothing is erased inside the loop, so the indices hold.
  for (size_t i = 0; i < callCount; ++i) {
    if (delayed_[i].cancelled || now < delayed_[i].due) continue;
    Component* owner = delayed_[i].owner.Get();
    // Looked at only once the call is due: an owner that was inactive for a while but is active
    // again by then still gets its call.
    if (!owner || owner->destroyRequested() || !owner->object().activeInTree()) {
      delayed_[i].cancelled = true;
      continue;
    }
    // The name is copied and the entry updated before the call, since the operation may schedule
    // more and move the vector. It can also cancel its own repetition, as nothing here overwrites
    // the mark afterwards.
    std::string operation = delayed_[i].operation;
    if (delayed_[i].rate >= 0) {
      // Counted from the due time, not from now, so repeats do not drift: due 10.0 with rate 0.5,
      // called at 10.2, is next due at 10.5. After a long frame the missed calls follow one per
      // Update.
      delayed_[i].due += std::max(delayed_[i].rate, 1e-4);
    } else {
      delayed_[i].cancelled = true;
    }
    if (!owner->CallOperation(operation)) {
      spdlog::error("Delayed call: \"{}\" has no operation \"{}\"", owner->name(), operation);
    }
  }
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return d.cancelled; }),
                 delayed_.end());
}

}  // namespace engine
