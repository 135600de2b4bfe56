/*
 * Keeps the lists of what draws and turns them into one picture per Render call. Components join
 * and leave the lists by themselves; Render gathers them into the reused frame_, may compare its
 * signature with the last one, then draws insets, shadows, cameras and overlays in that order. A
 * finished picture is swapped at once or held until the next Render, with presentHeld_ telling
 * which. The GL renderer is made on the first Render with a window and dropped when the window
 * changes.
 */
#include "platform/render/RenderSystem.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameSignature.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Renderer.h"
#include "platform/render/Terrain.h"
#include "platform/render/Window.h"

namespace engine {

namespace {

template <class Hook>
void InsertOrdered(std::vector<Hook>& hooks, Hook hook) {
  // upper_bound puts a new hook behind those of equal order, so ties draw in the order they were
  // added: a new 0 among orders 0, 5, 5 lands at index 1.
  auto at = std::upper_bound(hooks.begin(), hooks.end(), hook.order,
                             [](int order, const Hook& h) { return order < h.order; });
  hooks.insert(at, std::move(hook));
}

template <class Hook>
void EraseId(std::vector<Hook>& hooks, int id) {
  // An unknown id removes nothing, so removing a hook twice does no harm.
  std::erase_if(hooks, [id](const Hook& h) { return h.id == id; });
}

template <class T>
void Join(std::vector<T*>& list, T& member) {
  // A member that joins twice is listed once, so it is not drawn twice and one Leave is enough.
  if (std::find(list.begin(), list.end(), &member) == list.end()) list.push_back(&member);
}

template <class T>
void Leave(std::vector<T*>& list, T& member) {
  auto at = std::find(list.begin(), list.end(), &member);
  // Erasing keeps the others in joining order, which RenderSettings::Current relies on for its
  // front entry.
  if (at != list.end()) list.erase(at);
}

}  // namespace

RenderSystem& RenderSystem::Current() { return Engine::Current().System<RenderSystem>(); }

RenderSystem* RenderSystem::Existing() {
  return Engine::HasCurrent() ? Engine::Current().FindSystem<RenderSystem>() : nullptr;
}

RenderSystem::RenderSystem() : frame_(std::make_unique<SceneFrame>()) {}
// Defined here, where SceneFrame and GlRenderer are complete types; the header only declares them,
// and unique_ptr needs the full type to delete.
RenderSystem::~RenderSystem() = default;

void RenderSystem::Add(Renderer& renderer) { Join(renderers_, renderer); }
void RenderSystem::Remove(Renderer& renderer) { Leave(renderers_, renderer); }
void RenderSystem::Add(Terrain& terrain) { Join(terrains_, terrain); }
void RenderSystem::Remove(Terrain& terrain) { Leave(terrains_, terrain); }
void RenderSystem::Add(ParticleEmitter& emitter) { Join(emitters_, emitter); }
void RenderSystem::Remove(ParticleEmitter& emitter) { Leave(emitters_, emitter); }
void RenderSystem::Add(Light& light) { Join(lights_, light); }
void RenderSystem::Remove(Light& light) { Leave(lights_, light); }
void RenderSystem::Add(Camera& camera) { Join(cameras_, camera); }
void RenderSystem::Remove(Camera& camera) { Leave(cameras_, camera); }
void RenderSystem::Add(RenderSettings& settings) { Join(renderSettings_, settings); }
void RenderSystem::Remove(RenderSettings& settings) { Leave(renderSettings_, settings); }

void RenderSystem::CollectScene() {
  SceneFrame& frame = *frame_;
  frame.draws.Clear();
  for (Renderer* renderer : renderers_) renderer->CollectDraws(frame.draws);
  // The frame borrows these pointers and owns nothing. It is refilled on each Render, so
  // components that left the lists since then are gone from it before it is used again.
  frame.terrains.assign(terrains_.begin(), terrains_.end());
  frame.emitters.assign(emitters_.begin(), emitters_.end());
  frame.lights.clear();
  for (Light* light : lights_) {
    // Lights at zero or negative intensity add nothing to the picture and are left out.
    if (light->intensity > 0.0f) frame.lights.push_back(light);
  }
  frame.environment = RenderSettings::Current();
}

void RenderSystem::SetWindow(Window* window) {
  if (window == window_) return;
  // The renderer goes while window_ still names the old window. The flags describe that window's
  // frames: a held one is no longer swapped, a kept one no longer read, and a failed start may be
  // tried again.
  gl_.reset();
  presentHeld_ = false;
  glFailed_ = false;
  frameKept_ = false;
  window_ = window;
  if (Engine::HasCurrent()) Engine::Current().SetWatched(window_ != nullptr);
}

glm::ivec2 RenderSystem::screenSize() const {
  if (!window_) return HeadlessScreenSize();
  // A drawable of 0x0 counts as 1x1, so nobody divides by a zero height.
  return glm::max(window_->drawableSize(), glm::ivec2(1));
}

int RenderSystem::AddOverlay(OverlayDrawer drawer, int order, HookSignature signature) {
  // Overlays and world drawers share one counter, so an id names one hook across both lists.
  int id = nextHookId_++;
  InsertOrdered(overlays_, Hook<OverlayDrawer>{id, order, std::move(drawer), std::move(signature)});
  return id;
}

void RenderSystem::RemoveOverlay(int id) { EraseId(overlays_, id); }

int RenderSystem::AddWorldDrawer(WorldDrawer drawer, int order, HookSignature signature) {
  int id = nextHookId_++;
  InsertOrdered(worldDrawers_, Hook<WorldDrawer>{id, order, std::move(drawer), std::move(signature)});
  return id;
}

void RenderSystem::RemoveWorldDrawer(int id) { EraseId(worldDrawers_, id); }

bool RenderSystem::EnsureRenderer() {
  if (gl_) return true;
  // One failed start is remembered, so the error is logged once and not on every frame.
  if (glFailed_) return false;
  auto renderer = std::make_unique<GlRenderer>();
  std::string error;
  if (!renderer->Initialise(error)) {
    spdlog::error("The renderer cannot start: {}", error);
    glFailed_ = true;
    return false;
  }
  // Taken over only after a successful start, so a non-null gl_ means it can draw.
  gl_ = std::move(renderer);
  return true;
}

bool RenderSystem::StillSinceLastDrawn(glm::ivec2 size, const std::vector<Camera*>& cameras) {
  FrameSignature signature;
  signature.Add(size);
  signature.Add(quality_);
  SignScene(signature, *frame_, cameras);
  static uint64_t unsignedHooks = 0;
  auto signHooks = [&](const auto& hooks) {
    for (const auto& hook : hooks) {
      if (hook.sign) {
        hook.sign(signature);
      } else {
        // A number not used before changes the signature, so a hook that cannot tell what it draws
        // keeps frames from counting as still.
        signature.Add(++unsignedHooks);
      }
    }
  };
  signHooks(worldDrawers_);
  signHooks(overlays_);
  // drawnOnce_ keeps the initial signature of 0 from passing for a drawn frame.
  const bool same = drawnOnce_ && signature.value() == lastDrawnSignature_;
  lastDrawnSignature_ = signature.value();
  // With equal signatures the count runs 1, 2, 3: the first two are drawn and the third is the
  // first that may be left out.
  stillFrames_ = same ? stillFrames_ + 1 : 0;
  // A picture that stops changing is drawn twice more: a view drawn now and then and shown a
  // frame late (the minimap) is drawn anew in the first of them (CatchUpInsets) and shown in
  // the second, so it has caught up with it.
  return stillFrames_ > 2;
}

void RenderSystem::Render() {
  if (!window_ || !EnsureRenderer()) return;
  glm::ivec2 size = screenSize();
  // Worked out before keepNextFrame_ is cleared below.
  const bool keep = !straightToWindow_ || keepNextFrame_;
  CollectScene();
  std::vector<Camera*> cameras = Camera::InRenderOrder();
  if (skipUnchanged_) {
    // Taken on its own line, as the && below could skip the call and leave the events for a later
    // frame.
    const bool windowEvents = window_->TakeEventsSeen();
    // StillSinceLastDrawn comes first because it also updates the signature and the still count,
    // which must happen even when an event forces a draw.
    if (StillSinceLastDrawn(size, cameras) && !windowEvents && !keepNextFrame_) {
      lastFrameDrawn_ = false;
      stats_ = RenderStats{};
      // The last drawn frame may still be held, and it must reach the window even though nothing
      // new is drawn.
      presentSeconds_ = PresentHeldFrame();
      return;  // the window shows the last frame, and frameKept_ still tells whether it can be read
    }
  }
  // The held frame is swapped before BeginFrame starts the next one.
  presentSeconds_ = PresentHeldFrame();
  lastFrameDrawn_ = drawnOnce_ = true;
  keepNextFrame_ = false;
  stats_ = RenderStats{};
  gl_->SetQuality(QualitySettings::For(quality_));
  gl_->CountPixels(countPixels_);
  gl_->BeginFrame(size, stats_, keep);
  if (stillFrames_ == 1) gl_->CatchUpInsets();

  const SceneFrame& frame = *frame_;
  // Unless the first camera fills the whole frame with its own colour, parts could keep old
  // pixels, so all of it starts black.
  if (cameras.empty() || cameras.front()->clear != CameraClear::Color ||
      cameras.front()->rect != glm::vec4(0, 0, 1, 1)) {
    gl_->ClearFrame({0.0f, 0.0f, 0.0f, 1.0f});
  }
  std::function<void(const WorldDrawContext&)> drawWorld;
  if (!worldDrawers_.empty()) {
    drawWorld = [this](const WorldDrawContext& context) {
      // Hooks must not add or remove world drawers here, as that would invalidate the loop's
      // iterators.
      for (auto& hook : worldDrawers_) hook.draw(context);
    };
  }
  // Insets (the minimap) first: the rasteriser shades them while the shadow casters and the
  // main view are sent, and showing one later never waits for it.
  for (Camera* camera : cameras) gl_->DrawInset(*camera, frame, drawWorld);
  gl_->RenderShadows(frame, Camera::Main());
  for (size_t i = 0; i < cameras.size(); ++i) {
    // The insets drawn next lie straight over this camera's view.
    size_t end = i + 1;
    while (end < cameras.size() && GlRenderer::IsInset(*cameras[end])) ++end;
    // For cameras main, inset, inset, other, i = 0 gives end = 3 and the span holds the two
    // insets.
    gl_->RenderCamera(*cameras[i], frame, drawWorld, std::span<Camera* const>(cameras).subspan(i + 1, end - i - 1));
  }

  if (!overlays_.empty()) {
    for (auto& hook : overlays_) {
      // Repeated for each hook, so GL state changed by one overlay does not reach the next.
      gl_->PrepareOverlays();
      hook.draw(size);
    }
  }
  gl_->FinishFrame();
  frameKept_ = keep;
  presentHeld_ = true;
  if (holdPresent_) {
    gl_->HandOverFrame();  // the rasteriser shades what is left while the next frame's logic runs
  } else {
    // Added to the time of an earlier held frame, which is 0 when there was none.
    presentSeconds_ += PresentHeldFrame();
  }
}

double RenderSystem::PresentHeldFrame() {
  // Returns 0 when nothing is held, so callers need not check first; the flag falls before the
  // swap, so a frame is swapped once.
  if (!presentHeld_ || !window_) return 0;
  presentHeld_ = false;
  const auto start = std::chrono::steady_clock::now();
  window_->Present();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool RenderSystem::ReadPixels(Image& out) {
  // frameKept_ outlasts skipped frames, so the last drawn picture can still be read while the view
  // is still.
  if (!window_ || !gl_ || !frameKept_) return false;
  return gl_->ReadPixels(out);
}

bool RenderSystem::SaveScreenshot(const std::filesystem::path& png) {
  Image image;
  if (!ReadPixels(image)) {
    spdlog::error("No frame to save as screenshot {} (no window, or nothing drawn yet)", png.string());
    return false;
  }
  if (!image.SavePng(png)) {
    spdlog::error("Cannot write screenshot {}", png.string());
    return false;
  }
  return true;
}

}  // namespace engine
