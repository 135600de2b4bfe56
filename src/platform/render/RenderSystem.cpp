#include "platform/render/RenderSystem.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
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
  auto at = std::upper_bound(hooks.begin(), hooks.end(), hook.order,
                             [](int order, const Hook& h) { return order < h.order; });
  hooks.insert(at, std::move(hook));
}

template <class Hook>
void EraseId(std::vector<Hook>& hooks, int id) {
  std::erase_if(hooks, [id](const Hook& h) { return h.id == id; });
}

SceneFrame CollectScene() {
  SceneFrame frame;
  for (Renderer* renderer : FindComponents<Renderer>()) {
    if (renderer->isLive()) renderer->CollectDraws(frame.draws);
  }
  for (Terrain* terrain : FindComponents<Terrain>()) {
    if (terrain->isLive()) frame.terrains.push_back(terrain);
  }
  for (ParticleEmitter* emitter : FindComponents<ParticleEmitter>()) {
    if (emitter->isLive()) frame.emitters.push_back(emitter);
  }
  for (Light* light : FindComponents<Light>()) {
    if (light->isLive() && light->intensity > 0.0f) frame.lights.push_back(light);
  }
  frame.environment = RenderSettings::Current();
  return frame;
}

}  // namespace

RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem() = default;

void RenderSystem::SetWindow(Window* window) {
  if (window == window_) return;
  gl_.reset();
  glFailed_ = false;
  frameDrawn_ = false;
  window_ = window;
}

glm::ivec2 RenderSystem::screenSize() const {
  if (!window_) return HeadlessScreenSize();
  return glm::max(window_->drawableSize(), glm::ivec2(1));
}

int RenderSystem::AddOverlay(OverlayDrawer drawer, int order) {
  int id = nextHookId_++;
  InsertOrdered(overlays_, Hook<OverlayDrawer>{id, order, std::move(drawer)});
  return id;
}

void RenderSystem::RemoveOverlay(int id) { EraseId(overlays_, id); }

int RenderSystem::AddWorldDrawer(WorldDrawer drawer, int order) {
  int id = nextHookId_++;
  InsertOrdered(worldDrawers_, Hook<WorldDrawer>{id, order, std::move(drawer)});
  return id;
}

void RenderSystem::RemoveWorldDrawer(int id) { EraseId(worldDrawers_, id); }

bool RenderSystem::EnsureRenderer() {
  if (gl_) return true;
  if (glFailed_) return false;
  auto renderer = std::make_unique<GlRenderer>();
  std::string error;
  if (!renderer->Initialise(error)) {
    spdlog::error("The renderer cannot start: {}", error);
    glFailed_ = true;
    return false;
  }
  gl_ = std::move(renderer);
  return true;
}

void RenderSystem::Render() {
  if (!window_ || !EnsureRenderer()) return;
  stats_ = RenderStats{};
  glm::ivec2 size = screenSize();
  gl_->BeginFrame(size, stats_);

  SceneFrame frame = CollectScene();
  std::vector<Camera*> cameras = Camera::InRenderOrder();
  if (cameras.empty() || cameras.front()->clear != CameraClear::Color ||
      cameras.front()->rect != glm::vec4(0, 0, 1, 1)) {
    gl_->ClearFrame({0.0f, 0.0f, 0.0f, 1.0f});
  }
  gl_->RenderShadows(frame, Camera::Main());

  std::function<void(const WorldDrawContext&)> drawWorld;
  if (!worldDrawers_.empty()) {
    drawWorld = [this](const WorldDrawContext& context) {
      for (auto& hook : worldDrawers_) hook.draw(context);
    };
  }
  for (Camera* camera : cameras) gl_->RenderCamera(*camera, frame, drawWorld);

  if (!overlays_.empty()) {
    for (auto& hook : overlays_) {
      gl_->PrepareOverlays();
      hook.draw(size);
    }
  }
  gl_->FinishFrame();
  frameDrawn_ = true;
  window_->Present();
}

bool RenderSystem::ReadPixels(Image& out) {
  if (!window_ || !gl_ || !frameDrawn_) return false;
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
