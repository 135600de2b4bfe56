#pragma once
#include <filesystem>

namespace engine {

class Engine;
struct AppOptions;

// The constant-step loop for tests and batch races: no window, no sound device.
int RunHeadless(Engine& engine, const AppOptions& options);
// The real-time loop in a window; falls back to headless when no window can be opened.
int RunWindowed(Engine& engine, const AppOptions& options);

// True once the run has reached its --frames / --seconds limit.
bool RunLimitReached(Engine& engine, const AppOptions& options);

// Takes the --screenshot once game time reaches --at.
class ScreenshotTimer {
 public:
  explicit ScreenshotTimer(const AppOptions& options);
  void AfterFrame(Engine& engine);

 private:
  std::filesystem::path file_;
  double at_;
  bool taken_ = false;
};

}  // namespace engine
