/*
 * Runs the calls of a widget in list order. One without a target is skipped silently; an operation
 * its target lacks is logged, and the rest still run.
 */
#include "platform/ui/UiTypes.h"

#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"

namespace engine::ui {

void UiCall::Describe(Fields& f) { f.Add("target", &UiCall::target).Add("operation", &UiCall::operation); }

void RunCalls(const std::vector<UiCall>& calls) {
  for (const UiCall& call : calls) {
    SceneObject* target = call.target.Get();
    if (!target) continue;
    if (!target->CallByName(call.operation)) {
      spdlog::error("\"{}\" has no operation \"{}\"", target->name(), call.operation);
    }
  }
}

}  // namespace engine::ui
