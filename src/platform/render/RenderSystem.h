#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/EngineSystem.h"
#include "platform/render/Image.h"
#include "platform/render/RenderQuality.h"

namespace engine {

class Camera;
class FrameSignature;
class Window;
class GlRenderer;
class Light;
class ParticleEmitter;
class Renderer;
class RenderSettings;
class Terrain;
struct SceneFrame;

// What a world drawer gets for each camera: the camera, its matrices and its pixels.
struct WorldDrawContext {
  const Camera& camera;
  glm::mat4 view;
  glm::mat4 projection;
  glm::mat4 viewProjection;
  glm::vec3 cameraPosition;
  glm::ivec4 viewport;  // x, y, width, height in drawable pixels from the bottom-left
  glm::ivec2 drawableSize;
};

// Counts of the last frame drawn.
struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;        // main passes
  int shadowDrawCalls = 0;  // shadow map pass
  int instances = 0;        // sub-meshes drawn in the main passes
  int triangles = 0;        // main passes
  int shadowTriangles = 0;
  int particles = 0;
  int tooSmall = 0;  // things left out as too small to see at their distance
  // Colour fragments written over the whole frame (scene and overlays) when counted
  // (see CountPixels); -1 when not. The figure is the frame before this one's: it is
  // read once the rasteriser has finished that frame, so counting never waits for it.
  long long pixelsShaded = -1;
};

// Draws the running scenes into the window: every enabled camera in render order
// (a shadow map for the sun first), then the overlays (the UI canvas), then shows
// the frame. Without a window it does nothing and makes no GL call.
//
// Drawing hooks, for other parts of the engine:
// - a Renderer subclass (see Renderer.h) hands meshes with materials to every camera;
//   this is how 3D text draws (glyph quads in a Mesh, the font atlas in a Material
//   with renderMode Transparent and lit false);
// - a world drawer runs inside each camera's pass after the opaque surfaces and before
//   the see-through ones, with depth test on, for drawing with its own GL program;
// - an overlay runs once per frame after all cameras over the whole drawable with
//   depth test, depth writes and face culling off and alpha blending on.
// Hooks draw into the framebuffer that is bound when they are called (the window's, or
// the renderer's own when the frame is kept for reading back) and must not bind another.
class RenderSystem : public EngineSystem {
 public:
  using OverlayDrawer = std::function<void(glm::ivec2 drawableSize)>;
  using WorldDrawer = std::function<void(const WorldDrawContext&)>;
  // Adds to a frame's signature what a hook would draw (see SkipUnchangedFrames).
  using HookSignature = std::function<void(FrameSignature&)>;

  static glm::ivec2 HeadlessScreenSize() { return {1280, 720}; }
  // The current engine's renderer, made on first use.
  static RenderSystem& Current();
  // The current engine's renderer if it has one (null without an engine too).
  static RenderSystem* Existing();

  RenderSystem();
  ~RenderSystem() override;

  // What draws: renderers, terrains, emitters, lights, cameras and render settings join while they are
  // enabled on active objects (from their enable hook) and leave when disabled, in
  // the order they joined.
  void Add(Renderer& renderer);
  void Remove(Renderer& renderer);
  void Add(Terrain& terrain);
  void Remove(Terrain& terrain);
  void Add(ParticleEmitter& emitter);
  void Remove(ParticleEmitter& emitter);
  void Add(Light& light);
  void Remove(Light& light);
  void Add(Camera& camera);
  void Remove(Camera& camera);
  void Add(RenderSettings& settings);
  void Remove(RenderSettings& settings);
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<Terrain*>& terrains() const { return terrains_; }
  const std::vector<ParticleEmitter*>& emitters() const { return emitters_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<RenderSettings*>& renderSettings() const { return renderSettings_; }

  void SetWindow(Window* window);
  Window* window() const { return window_; }
  // The window's drawable size, or HeadlessScreenSize() without a window.
  glm::ivec2 screenSize() const;

  // Lower `order` draws first. Returns an id for removal. A hook without a signature
  // makes every frame count as changed.
  int AddOverlay(OverlayDrawer drawer, int order = 0, HookSignature signature = {});
  void RemoveOverlay(int id);
  int AddWorldDrawer(WorldDrawer drawer, int order = 0, HookSignature signature = {});
  void RemoveWorldDrawer(int id);

  void Render() override;

  // Frames are drawn into a frame of the renderer's own and copied to the window, so
  // that ReadPixels can read any of them back (tests and tools rely on it). Straight
  // to the window, which the game's windowed loop asks for, saves that copy; then only
  // a frame asked for with KeepNextFrame (a screenshot that is due) can be read back.
  void DrawStraightToWindow(bool on) { straightToWindow_ = on; }

  // How much is drawn (high unless set).
  void SetQuality(RenderQuality quality) { quality_ = quality; }
  RenderQuality quality() const { return quality_; }
  void KeepNextFrame() { keepNextFrame_ = true; }
  // Leaves out a frame whose signature (cameras, draws, lights, environment, hooks, the
  // drawable's size and the quality) equals the last drawn one's: the window keeps showing
  // that frame. A window event or a frame to keep always draws. Off unless set.
  void SkipUnchangedFrames(bool on) { skipUnchanged_ = on; }
  // A software rasteriser shades on threads of its own, and the window's swap waits for it.
  // Held, a drawn frame is swapped at the start of the next Render instead, once that frame's
  // logic, physics and collection have run while the last one was still being shaded.
  // PresentHeldFrame swaps it at once (before the frame limiter sleeps, or at the end) and
  // returns the seconds that took. Off unless set.
  void HoldPresentUntilNextFrame(bool on) { holdPresent_ = on; }
  double PresentHeldFrame();
  // Whether the last Render drew (and presented or held) a frame.
  bool lastFrameDrawn() const { return lastFrameDrawn_; }
  // Counts the fragments each frame shades (RenderStats::pixelsShaded; not on GLES).
  void CountPixels(bool on) { countPixels_ = on; }

  // The frame just drawn, rows from the top; false without a window, before the first
  // frame and after a frame drawn straight to the window.
  bool ReadPixels(Image& out);
  // Writes the frame just drawn as a PNG; false (with an error line) when it cannot.
  bool SaveScreenshot(const std::filesystem::path& png);

  const RenderStats& lastFrameStats() const { return stats_; }
  // Seconds the last Render took to hand a frame to the window (the one it held back, if any).
  double lastPresentSeconds() const { return presentSeconds_; }

 private:
  template <class Drawer>
  struct Hook {
    int id;
    int order;
    Drawer draw;
    HookSignature sign;
  };
  bool EnsureRenderer();
  void CollectScene();
  // Whether this frame would draw what the last drawn frame showed, the picture having been still then too.
  bool StillSinceLastDrawn(glm::ivec2 size, const std::vector<Camera*>& cameras);

  Window* window_ = nullptr;
  std::unique_ptr<GlRenderer> gl_;
  bool glFailed_ = false;
  bool frameKept_ = false;
  bool straightToWindow_ = false;
  bool keepNextFrame_ = false;
  bool countPixels_ = false;
  bool skipUnchanged_ = false;
  bool lastFrameDrawn_ = false;
  bool drawnOnce_ = false;
  uint64_t lastDrawnSignature_ = 0;
  uint64_t stillFrames_ = 0;  // frames in a row with the last drawn frame's signature
  RenderQuality quality_ = RenderQuality::High;
  int nextHookId_ = 1;
  std::vector<Hook<OverlayDrawer>> overlays_;
  std::vector<Hook<WorldDrawer>> worldDrawers_;
  RenderStats stats_;
  double presentSeconds_ = 0;
  bool holdPresent_ = false;
  bool presentHeld_ = false;
  std::vector<Renderer*> renderers_;
  std::vector<Terrain*> terrains_;
  std::vector<ParticleEmitter*> emitters_;
  std::vector<Light*> lights_;
  std::vector<Camera*> cameras_;
  std::vector<RenderSettings*> renderSettings_;
  std::unique_ptr<SceneFrame> frame_;  // kept between frames for its storage
};

}  // namespace engine
