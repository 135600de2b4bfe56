#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <SDL2/SDL.h>
#include <glm/glm.hpp>

namespace engine {

struct WindowOptions {
  std::string title;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;        // off for benchmarks
  bool highDensity = true;  // full-resolution drawable on high-density screens
  bool preferGles = false;  // try OpenGL ES 3.0 before desktop OpenGL (as on phones)
};

// The game's window and its GL context (OpenGL 3.3 core, or OpenGL ES 3.0 where
// that is all there is). F11 toggles full screen; resizing is handled here, the
// renderer reads drawableSize() every frame.
class Window {
 public:
  // Null, with an error line, when there is no display or no usable GL.
  static std::unique_ptr<Window> Open(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The next pending event; the window handles its own (resize, F11) and still passes
  // every event on, so input sees them too.
  bool PollEvent(SDL_Event& event);
  // Whether any event came since the last call (an expose, a resize, focus, input).
  bool TakeEventsSeen() { return std::exchange(eventsSeen_, false); }
  void Present();
  // Frames swapped onto the screen so far.
  long long presentedFrames() const { return presentedFrames_; }

  // Pixels the GL draws into (larger than windowSize() on high-density screens).
  glm::ivec2 drawableSize() const;
  // The window's size in screen coordinates (what mouse positions use).
  glm::ivec2 windowSize() const;

  void SetFullscreen(bool fullscreen);
  bool fullscreen() const { return fullscreen_; }
  void SetTitle(std::string_view title);
  void SetVsync(bool on);
  bool isGles() const { return gles_; }
  SDL_Window* sdlWindow() const { return window_.get(); }
  uint32_t id() const { return SDL_GetWindowID(window_.get()); }

 private:
  Window() = default;
  long long presentedFrames_ = 0;
  void Handle(const SDL_Event& event);

  struct WindowDestroyer {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  struct ContextDeleter {
    void operator()(void* context) const { SDL_GL_DeleteContext(context); }
  };
  std::unique_ptr<SDL_Window, WindowDestroyer> window_;
  std::unique_ptr<void, ContextDeleter> context_;  // an SDL_GLContext
  bool fullscreen_ = false;
  bool eventsSeen_ = false;
  bool gles_ = false;
  bool videoStarted_ = false;
};

}  // namespace engine
