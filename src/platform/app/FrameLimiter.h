#pragma once
#include <chrono>

namespace engine {

class Window;
struct AppOptions;

// Keeps a window that cannot wait for the display (vsync off or unavailable, as under
// Xvfb) from drawing as fast as it can: after each frame it sleeps until the next one
// is due. A frame that runs late moves the schedule instead of being caught up on.
class FrameLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // `period` in seconds; 0 means no limit.
  explicit FrameLimiter(double period);
  // --max-fps N (0: no limit), else the display's refresh rate, 60 if it is unknown.
  static double PeriodFor(const AppOptions& options, const Window& window);

  // Sleeps until the next frame is due; returns the seconds slept.
  double Wait();
  // Whether Wait would sleep now.
  bool WouldWait() const;
  double period() const { return period_; }

 private:
  Clock::duration PeriodDuration() const;

  double period_;
  Clock::time_point next_;
};

}  // namespace engine
