/*
 * Saves one picture when game time reaches a set point, and warns on destruction if that never
 * happened. BeforeFrame belongs ahead of the drawing, because the renderer must be told to keep a
 * frame before drawing it; AfterFrame then saves it. An empty file name turns all of it off.
 */
#include <spdlog/spdlog.h>

#include "platform/app/AppOptions.h"
#include "platform/app/Runners.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

namespace engine {

ScreenshotTimer::ScreenshotTimer(const AppOptions& options) : file_(options.screenshot), at_(options.screenshotAt) {}

ScreenshotTimer::~ScreenshotTimer() {
  if (file_.empty() || taken_) return;
  spdlog::warn("Screenshot {} not taken: the run ended at {:.1f} s of game time, before --at {:.1f}", file_.string(),
               reached_, at_);
}

namespace {
// No frame moves game time on by more than this (the frame time's cap).
constexpr double kLongestFrame = 1.0 / 3.0 + 0.01;
}  // namespace

void ScreenshotTimer::BeforeFrame(Engine& engine) {
  // Game time after the coming frame isn't known yet, so the longest possible step is assumed: for
  // --at 5, frames starting from about 4.66 s are kept.
  if (file_.empty() || taken_ || engine.time().time() + kLongestFrame < at_) return;
  if (RenderSystem* renderer = engine.FindSystem<RenderSystem>()) renderer->KeepNextFrame();
}

void ScreenshotTimer::AfterFrame(Engine& engine) {
  reached_ = engine.time().time();
  if (file_.empty() || taken_ || reached_ < at_) return;
  // Set before the attempt, so a missing window is reported once rather than every frame, and the
  // destructor stays quiet.
  taken_ = true;
  RenderSystem* renderer = engine.FindSystem<RenderSystem>();
  if (!renderer || !renderer->window()) {
    spdlog::error("Screenshot {} not taken: there is no window", file_.string());
    return;
  }
  if (renderer->SaveScreenshot(file_)) spdlog::info("Screenshot saved to {}", file_.string());
}

}  // namespace engine
