#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/math/Ray.h"

namespace engine {

// What a camera clears before it draws: colour and depth, depth only (draws over the
// cameras before it), or nothing.
enum class CameraClear { Color, DepthOnly, Nothing };

// A view of the world drawn into a rectangle of the screen. Enabled cameras draw
// in order of `depth`, lowest first; higher ones draw over them.
// Screen points are in drawable pixels from the bottom-left corner; viewport points
// run 0..1 across the camera's rectangle. Both carry the distance in front of the
// camera as z.
class Camera : public Component {
 public:
  static void Describe(Fields& f);

  float depth = 0.0f;         // render order
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1000.0f;
  CameraClear clear = CameraClear::Color;
  glm::vec4 backgroundColor{0.47f, 0.64f, 0.86f, 1.0f};
  glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height; 0..1 of the screen from bottom-left
  bool orthographic = false;
  float orthographicSize = 5.0f;      // half the view's height in world units
  uint32_t drawLayers = 0xFFFFFFFFu;  // layers drawn (bit i = layer i)
  // A plain view for small insets such as a map: no shadows, highlights, point lights
  // or particles, and nothing smaller than a hundredth of the view's height.
  bool simpleView = false;

  // The first enabled camera tagged "MainCamera", else the first in render order; null when none.
  static Camera* Main();
  // Enabled cameras on active objects, lowest depth first (ties keep scene order).
  static std::vector<Camera*> InRenderOrder();
  // The drawable size of the window, or 1280 x 720 when there is none (headless).
  static glm::ivec2 ScreenSize();

  // x, y, width, height in pixels of a screen of the given size (at least 1 x 1).
  glm::ivec4 PixelRect(glm::ivec2 screen) const;
  glm::ivec4 pixelRect() const { return PixelRect(ScreenSize()); }
  float aspect() const;

  glm::mat4 viewMatrix() const;
  glm::mat4 ProjectionMatrix(float aspectRatio) const;
  glm::mat4 projectionMatrix() const { return ProjectionMatrix(aspect()); }

  glm::vec3 ToScreen(const glm::vec3& world) const;
  glm::vec3 FromScreen(const glm::vec3& screen) const;
  Ray RayThroughScreen(const glm::vec2& screen) const;
  glm::vec3 ToViewport(const glm::vec3& world) const;
  glm::vec3 FromViewport(const glm::vec3& viewport) const;
  Ray RayThroughViewport(const glm::vec2& viewport) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine

MOLTARRA_ENUM_NAMES(engine::CameraClear, "Color", "DepthOnly", "Nothing");
