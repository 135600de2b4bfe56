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
  // A run that ends before --at says so: --seconds counts real time, --at game time,
  // and slow frames let game time fall behind.
  ~ScreenshotTimer();
  ScreenshotTimer(const ScreenshotTimer&) = delete;
  ScreenshotTimer& operator=(const ScreenshotTimer&) = delete;
  // Asks the renderer to keep the frames that may be the one to save.
  void BeforeFrame(Engine& engine);
  void AfterFrame(Engine& engine);

 private:
  std::filesystem::path file_;
  double at_;
  double reached_ = 0;
  bool taken_ = false;
};

}  // namespace engine
