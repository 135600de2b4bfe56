/*
 * Defines the coroutine type for timed sequences and the things one can co_await. A sequence
 * starts suspended, and whoever holds its handle owns the frame. On a wait, the awaiter fills the
 * promise's WaitState and control returns to whoever resumed the sequence.
 */
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

// What a suspended sequence is waiting for.
struct WaitState {
  enum class Kind { None, NextFrame, GameSeconds, RealSeconds, Until, Child };
  Kind kind = Kind::None;
  double until = 0;         // GameSeconds / RealSeconds: the clock value to reach
  uint64_t afterFrame = 0;  // NextFrame: resume in a later frame than this
  std::function<bool()> condition;
  // Shared with the child's promise, so the parent can still read it after the child's frame is
  // destroyed.
  std::shared_ptr<bool> childFinished;
};

// A timed sequence run on a component:  co_await Wait(1); co_await NextFrame();
class Coroutine {
 public:
  struct promise_type {
    WaitState wait;
    std::shared_ptr<bool> finished = std::make_shared<bool>(false);
    Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
    // Nothing of the body runs until the handle is first resumed, which leaves time to hand it to
    // an owner.
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Staying suspended at the end keeps the frame alive, so done() can still be asked; the owner
    // must destroy it.
    std::suspend_always final_suspend() noexcept {
      *finished = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle handle) : handle_(handle) {}
  Coroutine(Coroutine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Coroutine& operator=(Coroutine&& other) noexcept;
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;
  ~Coroutine();

  // The caller must destroy the returned handle; this object no longer will.
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

  // Awaiting a sequence inside another runs it on the same owner and waits for its end.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> parent);
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

struct Wait {
  explicit Wait(double seconds) : seconds(seconds) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitReal {
  explicit WaitReal(double seconds) : seconds(seconds) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  explicit WaitUntil(std::function<bool()> condition) : condition(std::move(condition)) {}
  std::function<bool()> condition;
  // A condition that already holds continues without suspending. It must not be empty, since
  // calling an empty std::function throws.
  bool await_ready() const { return condition(); }
  void await_suspend(Coroutine::Handle h) const;
  void await_resume() const noexcept {}
};

namespace detail {
void StartChildCoroutine(Coroutine::Handle parent, Coroutine::Handle child);
}

// The parent's promise must be Coroutine::promise_type, because from_address does not check it.
// Release keeps this object's destructor from destroying the child, which now belongs to the
// scheduler.
template <class P>
void Coroutine::await_suspend(std::coroutine_handle<P> parent) {
  detail::StartChildCoroutine(Coroutine::Handle::from_address(parent.address()), Release());
}

}  // namespace engine
