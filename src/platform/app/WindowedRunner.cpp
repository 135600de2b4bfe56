#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include "platform/app/AppOptions.h"
#include "platform/app/Runners.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace engine {

namespace {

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

}  // namespace

int RunWindowed(Engine& engine, const AppOptions& options) {
  auto window = Window::Open(WindowOptions{});
  if (!window) {
    spdlog::warn("No window could be opened; running headless");
    return RunHeadless(engine, options);
  }
  RenderSystem& renderer = engine.System<RenderSystem>();
  renderer.SetWindow(window.get());
  glm::ivec2 size = window->windowSize();
  Input::Current().SetScreenSize(size.x, size.y);
  if (options.audioCapture.empty()) AudioSystem::Current().OpenDevice();
  ScreenshotTimer screenshot(options);
  uint64_t last = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!engine.quitRequested() && !RunLimitReached(engine, options)) {
    if (!PumpEvents(*window)) break;
    uint64_t now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - last) / frequency);
    last = now;
    engine.Tick(dt);
    screenshot.AfterFrame(engine);
  }
  renderer.SetWindow(nullptr);
  return engine.exitCode();
}

}  // namespace engine
