#include <spdlog/spdlog.h>

#include "platform/app/AppOptions.h"
#include "platform/app/Runners.h"
#include "platform/core/Engine.h"

namespace engine {

int RunWindowed(Engine& engine, const AppOptions& options) {
  spdlog::warn("No window support in this build; running headless");
  return RunHeadless(engine, options);
}

}  // namespace engine
