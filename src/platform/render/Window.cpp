/*
 * Opens an SDL window with a GL context, hands out events and swaps frames. Open tries one GL
 * flavour and then the other, makes the context current, and after that sets the swap interval and
 * calls gpu::BeginContext, which both come after the context is in place. PollEvent runs an event
 * through Handle before the caller sees it. The destructor undoes the steps of Open in reverse
 * order.
 */
#include "platform/render/Window.h"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <cstdlib>

#include "platform/render/GpuHandle.h"

namespace engine {

namespace {

// An empty variable counts as unset. SDL_VIDEODRIVER is enough alone, as it can name a driver that
// needs neither display server.
bool HasDisplay() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

// Attributes apply to windows and contexts created afterwards, so Open calls this before
// SDL_CreateWindow on each try; the reset clears what the previous try asked for.
void RequestContext(bool gles) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The renderer draws straight into the window unless a frame is to be read back.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
  if (!HasDisplay()) {
    spdlog::error("No display to open a window on (DISPLAY is not set)");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    spdlog::error("Cannot start the video system: {}", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window());
  // Set as soon as the video system has started, so an early return below lets the destructor shut
  // it down again.
  window->videoStarted_ = true;

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.highDensity) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  // With preferGles false the order is {false, true}: desktop 3.3 first, then ES 3.0. The window
  // is made anew for each try because its pixel format depends on the attributes in force when it
  // is created.
  for (bool gles : {options.preferGles, !options.preferGles}) {
    RequestContext(gles);
    window->window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           options.width, options.height, flags));
    if (!window->window_) continue;
    window->context_.reset(SDL_GL_CreateContext(window->window_.get()));
    if (window->context_) {
      window->gles_ = gles;
      break;
    }
    window->window_.reset();
  }
  if (!window->context_) {
    spdlog::error("Cannot open a window with OpenGL 3.3 or OpenGL ES 3.0: {}", SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->window_.get(), window->context_.get());
  window->fullscreen_ = options.fullscreen;
  window->SetVsync(options.vsync);
  gpu::BeginContext();
  // GL_VERSION reads "4.5 (Core Profile) Mesa ..." on desktop, "OpenGL ES 3.2 Mesa ..." on GLES.
  spdlog::info("Window {}x{}, {}{} ({})", options.width, options.height, window->gles_ ? "" : "OpenGL ",
               reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return window;
}

Window::~Window() {
  // Runs while the context still exists. After a failed Open there is no context and the call is
  // skipped.
  if (context_) gpu::EndContext();
  context_.reset();  // the context goes before its window
  window_.reset();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::PollEvent(SDL_Event& event) {
  if (!SDL_PollEvent(&event)) return false;
  eventsSeen_ = true;
  Handle(event);
  return true;
}

void Window::Handle(const SDL_Event& event) {
  // Key repeats are ignored; otherwise holding F11 would flip the mode back and forth.
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
    SetFullscreen(!fullscreen_);
  }
}

void Window::Present() {
  SDL_GL_SwapWindow(window_.get());
  ++presentedFrames_;
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_.get(), &w, &h);
  return {w, h};
}

glm::ivec2 Window::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  return {w, h};
}

void Window::SetFullscreen(bool fullscreen) {
  if (SDL_SetWindowFullscreen(window_.get(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    spdlog::error("Cannot switch full screen: {}", SDL_GetError());
    return;
  }
  // Updated only after SDL accepted the switch, so the next F11 toggles from the mode in force.
  fullscreen_ = fullscreen;
}

// A string_view need not end in a zero byte, so it is copied to a string for the C call.
void Window::SetTitle(std::string_view title) { SDL_SetWindowTitle(window_.get(), std::string(title).c_str()); }

void Window::SetVsync(bool on) {
  if (!on) {
    SDL_GL_SetSwapInterval(0);
    return;
  }
  // Adaptive sync where the driver has it, plain sync otherwise.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
}

}  // namespace engine
