#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace engine {

enum class LightType { Directional, Point };

// A light. A directional light shines along its node's forward axis (the sun); the
// first enabled directional light with shadows casts them through a shadow map.
// A point light shines from its node's position out to `range`.
// The renderer uses one directional light (the shadow caster, else the first) and up
// to three point lights at a time.
class Light : public Component {
 public:
  static void Describe(Fields& f);

  LightType lightType = LightType::Directional;  // "type" names the component in files
  glm::vec3 color{1.0f, 0.96f, 0.88f};
  float intensity = 1.0f;
  float range = 10.0f;
  bool shadows = true;
  float shadowStrength = 0.75f;  // 0: no darkening, 1: only ambient light in shadow
  float shadowDistance = 60.0f;  // metres from the camera that shadows reach
  int shadowResolution = 1024;   // texels along each side of the shadow map
  float shadowBias = 0.03f;      // metres a surface must lie behind the caster to be in shadow

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine

MOLTARRA_ENUM_NAMES(engine::LightType, "Directional", "Point");
