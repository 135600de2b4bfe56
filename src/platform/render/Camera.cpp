/*
 * Turns a camera's pose and settings into matrices, a pixel rectangle and conversions between
 * world, viewport and screen points. The screen conversions add or remove the pixel rectangle's
 * offset and size and leave the rest to the viewport ones, which recompute the matrices on every
 * call, so a changed field or node pose takes effect at once. Cameras join the render system when
 * enabled and leave it when disabled, and its list is what the static lookups sort and search.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/RenderSystem.h"

namespace engine {

void Camera::Describe(Fields& f) {
  f.Add("depth", &Camera::depth)
      .Add("fieldOfView", &Camera::fieldOfView)
      .Add("nearPlane", &Camera::nearPlane)
      .Add("farPlane", &Camera::farPlane)
      .Add("clear", &Camera::clear)
      .Add("backgroundColor", &Camera::backgroundColor)
      .Add("rect", &Camera::rect)
      .Add("orthographic", &Camera::orthographic)
      .Add("orthographicSize", &Camera::orthographicSize)
      .Add("drawLayers", &Camera::drawLayers)
      .Add("simpleView", &Camera::simpleView);
}

std::vector<Camera*> Camera::InRenderOrder() {
  std::vector<Camera*> cameras;
  if (RenderSystem* system = RenderSystem::Existing()) cameras = system->cameras();
  // A stable sort keeps cameras of equal depth in the list's order, so which one draws on top does
  // not vary between calls.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cameras;
}

Camera* Camera::Main() {
  auto cameras = InRenderOrder();
  for (Camera* camera : cameras) {
    if (camera->object().HasTag("MainCamera")) return camera;
  }
  return cameras.empty() ? nullptr : cameras.front();
}

glm::ivec2 Camera::ScreenSize() {
  if (Engine::HasCurrent()) {
    if (auto* renderer = Engine::Current().FindSystem<RenderSystem>()) return renderer->screenSize();
  }
  return RenderSystem::HeadlessScreenSize();
}

glm::ivec4 Camera::PixelRect(glm::ivec2 screen) const {
  glm::vec4 r = glm::clamp(rect, glm::vec4(0.0f), glm::vec4(1.0f));
  float x0 = r.x * screen.x, y0 = r.y * screen.y;
  float x1 = std::min(r.x + r.z, 1.0f) * screen.x, y1 = std::min(r.y + r.w, 1.0f) * screen.y;
  // Edges are rounded rather than sizes, so neighbouring rectangles meet without a gap: on a
  // 101-pixel screen, halves become 0..51 and 51..101. The minimum of 1 below also keeps aspect()
  // and the screen conversions from dividing by zero.
  int x = static_cast<int>(x0 + 0.5f), y = static_cast<int>(y0 + 0.5f);
  return {x, y, std::max(1, static_cast<int>(x1 + 0.5f) - x), std::max(1, static_cast<int>(y1 + 0.5f) - y)};
}

float Camera::aspect() const {
  glm::ivec4 r = pixelRect();
  return static_cast<float>(r.z) / static_cast<float>(r.w);
}

glm::mat4 Camera::viewMatrix() const {
  // The world is left-handed and so is the camera's space (x right, y up, z ahead);
  // the projections below are the left-handed ones, so no axis is flipped here.
  glm::mat4 pose = glm::translate(glm::mat4(1.0f), node().position()) * glm::mat4_cast(node().rotation());
  // The pose holds position and rotation alone, so a scale on the node does not distort the view.
  return glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix(float aspectRatio) const {
  // A perspective matrix breaks down at a near plane of zero, and both kinds divide by far minus
  // near, so the planes are kept positive and apart.
  float nearZ = std::max(nearPlane, 1e-4f);
  float farZ = std::max(farPlane, nearZ + 1e-3f);
  if (orthographic) {
    float h = orthographicSize, w = h * aspectRatio;
    return glm::orthoLH_NO(-w, w, -h, h, nearZ, farZ);
  }
  float fov = glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f));
  return glm::perspectiveLH_NO(fov, aspectRatio, nearZ, farZ);
}

glm::vec3 Camera::ToViewport(const glm::vec3& world) const {
  glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
  glm::vec4 clip = projectionMatrix() * view;
  // A point level with the camera has w near 0 in perspective. Negative values pass through, so a
  // point behind the camera comes out mirrored; callers can tell it by its negative z.
  float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  glm::vec2 ndc = glm::vec2(clip) / w;
  return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, view.z};
}

glm::vec3 Camera::FromViewport(const glm::vec3& viewport) const {
  glm::vec2 ndc = glm::vec2(viewport) * 2.0f - 1.0f;
  glm::mat4 inverseProjection = glm::inverse(projectionMatrix());
  glm::vec3 viewPoint;
  if (orthographic) {
    // In an orthographic view x and y do not depend on depth, so any clip z serves and the asked
    // depth is put in afterwards.
    glm::vec4 p = inverseProjection * glm::vec4(ndc, 0.0f, 1.0f);
    viewPoint = {p.x / p.w, p.y / p.w, viewport.z};
  } else {
    // The point on the near plane fixes the direction; scale it to the asked depth.
    glm::vec4 p = inverseProjection * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec3 onNear = glm::vec3(p) / p.w;
    // With the near plane at 0.3 and an asked depth of 3, the near point is scaled by 10. Depth is
    // measured along the view axis, not along the slanted line to the point.
    viewPoint = onNear * (viewport.z / onNear.z);
  }
  return glm::vec3(glm::inverse(viewMatrix()) * glm::vec4(viewPoint, 1.0f));
}

Ray Camera::RayThroughViewport(const glm::vec2& viewport) const {
  glm::vec3 nearPoint = FromViewport({viewport, nearPlane});
  // A second point one unit deeper gives the direction for both projections: parallel rays when
  // orthographic, spreading ones in perspective.
  glm::vec3 farPoint = FromViewport({viewport, nearPlane + 1.0f});
  return Ray(nearPoint, farPoint - nearPoint);
}

glm::vec3 Camera::ToScreen(const glm::vec3& world) const {
  glm::ivec4 r = pixelRect();
  glm::vec3 v = ToViewport(world);
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

glm::vec3 Camera::FromScreen(const glm::vec3& screen) const {
  glm::ivec4 r = pixelRect();
  return FromViewport({(screen.x - r.x) / r.z, (screen.y - r.y) / r.w, screen.z});
}

Ray Camera::RayThroughScreen(const glm::vec2& screen) const {
  glm::ivec4 r = pixelRect();
  return RayThroughViewport({(screen.x - r.x) / r.z, (screen.y - r.y) / r.w});
}

void Camera::OnEnable() { RenderSystem::Current().Add(*this); }

void Camera::OnDisable() {
  // The render system may already be gone when a camera is disabled, hence the null check.
  if (RenderSystem* system = RenderSystem::Existing()) system->Remove(*this);
}

MOLTARRA_COMPONENT(Camera);

}  // namespace engine
