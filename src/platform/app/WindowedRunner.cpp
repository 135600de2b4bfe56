#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <chrono>

#include "platform/app/AppOptions.h"
#include "platform/app/Application.h"
#include "platform/app/FrameLimiter.h"
#include "platform/app/FrameOverlay.h"
#include "platform/app/FrameStatistics.h"
#include "platform/app/QualityChooser.h"
#include "platform/app/Runners.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/SpriteAtlas.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLogEverySeconds = 60.0;

// Passes the window's events on; false once the player closed the window.
bool PumpEvents(Window& window) {
  SDL_Event event;
  bool open = true;
  while (window.PollEvent(event)) {
    if (event.type == SDL_QUIT) open = false;
    Input::Current().HandleEvent(event);
  }
  return open;
}

double ElapsedSeconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Frame figures for the log, once a minute of frames.
class MinuteLog {
 public:
  void AfterFrame(const FrameStatistics& statistics) {
    sinceLast_ += statistics.samples().back().frame;
    if (sinceLast_ < kLogEverySeconds) return;
    spdlog::debug("Frame statistics, last minute: {}", statistics.SummaryOf(first_, statistics.count()).Line());
    first_ = statistics.count();
    sinceLast_ = 0;
  }

 private:
  size_t first_ = 0;
  double sinceLast_ = 0;
};

bool OnSplash(Engine& engine) {
  const std::string& splash = CurrentGameHooks().splashScene;
  return !splash.empty() && engine.activeScene().name() == splash;
}

}  // namespace

int RunWindowed(Engine& engine, const AppOptions& options) {
  ui::SpriteLibrary::Get().LoadAssetAtlasesAhead();  // decoded while the window opens and the scene loads
  WindowOptions windowOptions;
  windowOptions.title = CurrentGameHooks().name;
  auto window = Window::Open(windowOptions);
  if (!window) {
    spdlog::warn("No window could be opened; running headless");
    return RunHeadless(engine, options);
  }
  RenderSystem& renderer = engine.System<RenderSystem>();
  renderer.SetWindow(window.get());
  renderer.DrawStraightToWindow(true);
  renderer.SkipUnchangedFrames(true);             // a still title costs only its logic
  renderer.HoldPresentUntilNextFrame(true);       // the next frame's logic runs while the last is shaded
  renderer.CountPixels(!options.report.empty());  // the report's frame figures include them
  glm::ivec2 size = window->windowSize();
  Input::Current().SetScreenSize(size.x, size.y);
  if (options.audioCapture.empty()) AudioSystem::Current().OpenDevice();
  ScreenshotTimer screenshot(options);
  FrameStatistics ownStatistics;
  if (!FrameStatistics::Running()) FrameStatistics::SetRunning(&ownStatistics);
  FrameStatistics& statistics = *FrameStatistics::Running();
  FrameLimiter limiter(FrameLimiter::PeriodFor(options, *window));
  QualityChooser quality(options, renderer, limiter.period());
  FrameOverlay overlay;
  MinuteLog minuteLog;
  spdlog::debug("Window ready {:.3f} s after start", FrameStatistics::SecondsSinceProgramStart());
  engine.SwitchSceneNow();
  spdlog::debug("First scene loaded {:.3f} s after start", FrameStatistics::SecondsSinceProgramStart());
  Clock::time_point frameStart = Clock::now();
  float dt = static_cast<float>(limiter.period() > 0 ? limiter.period() : 1.0 / 60.0);
  while (!engine.quitRequested() && !RunLimitReached(engine, options)) {
    if (!PumpEvents(*window)) break;
    screenshot.BeforeFrame(engine);
    engine.Tick(dt);
    screenshot.AfterFrame(engine);
    // A frame is held back only while the next one follows at once: before the limiter
    // sleeps, and the first frame (counted as drawn), it is swapped now.
    const double swapNow = statistics.count() == 0 || limiter.WouldWait() ? renderer.PresentHeldFrame() : 0.0;
    if (statistics.count() == 0) {
      spdlog::info("First frame drawn {:.3f} s after start", FrameStatistics::SecondsSinceProgramStart());
    }
    if (Input::Current().GetKeyDown(Key::F3)) overlay.Toggle();
    renderer.SkipUnchangedFrames(!overlay.visible());  // the overlay's figures are of frames drawn

    FrameSample sample;
    sample.wait = limiter.Wait();
    const Clock::time_point next = Clock::now();
    sample.frame = ElapsedSeconds(frameStart, next);
    const FrameCost& cost = engine.lastFrameCost();
    sample.logic = cost.logic;
    sample.physics = cost.physics;
    sample.present = renderer.lastPresentSeconds() + swapNow;
    sample.render = std::max(cost.render - renderer.lastPresentSeconds(), 0.0);
    sample.renderProcessor = cost.renderProcessor;
    const RenderStats& drawn = renderer.lastFrameStats();
    sample.drawn = renderer.lastFrameDrawn();
    sample.drawCalls = sample.drawn ? drawn.drawCalls + drawn.shadowDrawCalls : -1;
    sample.triangles = sample.drawn ? drawn.triangles + drawn.shadowTriangles : -1;
    sample.pixels = sample.drawn ? drawn.pixelsShaded : -1;
    statistics.Add(sample);
    if (!OnSplash(engine)) quality.AfterFrame(sample);  // the splash's light frames say nothing of the game's
    overlay.Update(statistics);
    minuteLog.AfterFrame(statistics);
    dt = static_cast<float>(sample.frame);
    frameStart = next;
  }
  renderer.PresentHeldFrame();
  spdlog::info("Frame statistics of the run: {}", statistics.Summary().Line());
  if (FrameStatistics::Running() == &ownStatistics) FrameStatistics::SetRunning(nullptr);
  renderer.SetWindow(nullptr);
  return engine.exitCode();
}

}  // namespace engine
