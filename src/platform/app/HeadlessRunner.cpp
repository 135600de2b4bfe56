#include <spdlog/spdlog.h>

#include "platform/app/AppOptions.h"
#include "platform/app/Runners.h"
#include "platform/core/Engine.h"

namespace engine {

namespace {
// A headless run with no limit and nothing that ends it stops here.
constexpr double kHeadlessSafetyLimitSeconds = 30 * 60;
}

bool RunLimitReached(Engine& engine, const AppOptions& options) {
  if (options.frames && static_cast<long long>(engine.time().frameCount()) >= *options.frames) return true;
  if (options.seconds && engine.time().realTime() >= *options.seconds) return true;
  return false;
}

int RunHeadless(Engine& engine, const AppOptions& options) {
  ScreenshotTimer screenshot(options);
  while (!engine.quitRequested() && !RunLimitReached(engine, options)) {
    if (!options.frames && !options.seconds && engine.time().realTime() >= kHeadlessSafetyLimitSeconds) {
      spdlog::warn("Headless run stopped after {} s without an end", kHeadlessSafetyLimitSeconds);
      break;
    }
    engine.Tick(options.frameTime);
    screenshot.AfterFrame(engine);
  }
  return engine.exitCode();
}

}  // namespace engine
