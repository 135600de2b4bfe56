/*
 * Holds the parts of a timed sequence that need the clock, the log or the engine. Each awaiter
 * only records in the promise what it waits for; the scheduler later compares that record with the
 * clock.
 */
#include "platform/time/Coroutine.h"

#include <spdlog/spdlog.h>
#include <exception>

#include "platform/core/Engine.h"
#include "platform/time/CoroutineScheduler.h"

namespace engine {

// Rethrows to learn the type. Returning normally lets the sequence reach its final suspend, so a
// parent awaiting it goes on.
void Coroutine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    spdlog::error("A timed sequence stopped with an error: {}", e.what());
  } catch (...) {
    spdlog::error("A timed sequence stopped with an unknown error");
  }
}

Coroutine& Coroutine::operator=(Coroutine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Coroutine::~Coroutine() {
  if (handle_) handle_.destroy();
}

// At game time 10, Wait(1.5) records 11.5.
void Wait::await_suspend(Coroutine::Handle h) const {
  h.promise().wait = {WaitState::Kind::GameSeconds, Time::Current().time() + seconds, 0, {}, {}};
}

void WaitReal::await_suspend(Coroutine::Handle h) const {
  h.promise().wait = {WaitState::Kind::RealSeconds, Time::Current().realTime() + seconds, 0, {}, {}};
}

// Suspended in frame 7, it is due from frame 8 on.
void NextFrame::await_suspend(Coroutine::Handle h) const {
  h.promise().wait = {WaitState::Kind::NextFrame, 0, Time::Current().frameCount(), {}, {}};
}

void WaitUntil::await_suspend(Coroutine::Handle h) const {
  h.promise().wait = {WaitState::Kind::Until, 0, 0, condition, {}};
}

namespace detail {
// Ownership of the child passes to the scheduler.
void StartChildCoroutine(Coroutine::Handle parent, Coroutine::Handle child) {
  Engine::Current().coroutines().StartChild(parent, child);
}
}  // namespace detail

}  // namespace engine
