#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/app/AppOptions.h"
#include "platform/app/Runners.h"
#include "platform/core/Engine.h"

namespace engine {

namespace {
// A headless run with no limit and nothing that ends it stops here.
constexpr double kHeadlessSafetyLimitSeconds = 30 * 60;
}  // namespace

// With several races --seconds calls off each race, so the run as a whole gets that
// long for every race, and a second each for the loads in between.
bool RunLimitReached(Engine& engine, const AppOptions& options) {
  if (options.frames && static_cast<long long>(engine.time().frameCount()) >= *options.frames) return true;
  double races = std::max(options.races, 1);
  double limit = options.seconds ? races > 1 ? (*options.seconds + 1) * races : *options.seconds : 0;
  if (options.seconds && engine.time().realTime() >= limit) return true;
  return false;
}

int RunHeadless(Engine& engine, const AppOptions& options) {
  ScreenshotTimer screenshot(options);
  while (!engine.quitRequested() && !RunLimitReached(engine, options)) {
    if (!options.frames && !options.seconds &&
        engine.time().realTime() >= kHeadlessSafetyLimitSeconds * std::max(options.races, 1)) {
      spdlog::warn("Headless run stopped after {} s without an end", kHeadlessSafetyLimitSeconds);
      break;
    }
    engine.Tick(options.frameTime);
    screenshot.AfterFrame(engine);
  }
  return engine.exitCode();
}

}  // namespace engine
