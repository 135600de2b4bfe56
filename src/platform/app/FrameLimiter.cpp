/*
 * Paces a loop against a schedule of due times: each Wait moves next_ on by one period and sleeps
 * until then, so time spent on the frame shortens the sleep. PeriodFor works out the period to
 * construct it with. WouldWait makes the same test as Wait but leaves the schedule alone.
 */
#include "platform/app/FrameLimiter.h"

#include <SDL2/SDL.h>

#include <thread>

#include "platform/app/AppOptions.h"
#include "platform/render/Window.h"

namespace engine {

namespace {
constexpr int kUnknownRefreshRate = 60;
}

FrameLimiter::FrameLimiter(double period) : period_(period > 0 ? period : 0), next_(Clock::now()) {}

double FrameLimiter::PeriodFor(const AppOptions& options, const Window& window) {
  if (options.maxFps) return *options.maxFps > 0 ? 1.0 / *options.maxFps : 0.0;
  SDL_DisplayMode mode{};
  int rate = 0;
  if (SDL_GetWindowDisplayMode(window.sdlWindow(), &mode) == 0) rate = mode.refresh_rate;
  return 1.0 / (rate > 0 ? rate : kUnknownRefreshRate);
}

FrameLimiter::Clock::duration FrameLimiter::PeriodDuration() const {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period_));
}

bool FrameLimiter::WouldWait() const { return period_ > 0 && Clock::now() < next_ + PeriodDuration(); }

double FrameLimiter::Wait() {
  if (period_ <= 0) return 0;
  const auto period = PeriodDuration();
  const Clock::time_point now = Clock::now();
  next_ += period;
  // With a 10 ms period and a frame due at 100, arriving at 105 skips the sleep and keeps 110 as
  // the next due time; arriving at 111 restarts from there, making it 121.
  if (next_ + period < now) next_ = now;  // far behind: start the schedule again from here
  if (next_ <= now) return 0;
  std::this_thread::sleep_until(next_);
  return std::chrono::duration<double>(Clock::now() - now).count();
}

}  // namespace engine
