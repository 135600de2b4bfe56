#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace engine {

enum class FogMode { None, Linear, Exponential, ExponentialSquared };

// Light from everywhere (ambient) and fog, as the renderer uses them.
struct Environment {
  glm::vec3 ambientColor{0.42f, 0.46f, 0.55f};
  float ambientIntensity = 1.0f;
  FogMode fogMode = FogMode::None;
  glm::vec3 fogColor{0.62f, 0.70f, 0.80f};
  float fogStart = 50.0f;  // linear fog
  float fogEnd = 400.0f;
  float fogDensity = 0.01f;  // exponential fogs
};

// The scene's ambient light and fog. The first enabled one on an active object counts;
// without one the defaults of Environment hold (a soft sky-blue ambient, no fog).
class RenderSettings : public Component {
 public:
  static void Describe(Fields& f);
  static Environment Current();
  Environment environment() const;
  void OnEnable() override;
  void OnDisable() override;

  glm::vec3 ambientColor = Environment{}.ambientColor;
  float ambientIntensity = Environment{}.ambientIntensity;
  FogMode fogMode = Environment{}.fogMode;
  glm::vec3 fogColor = Environment{}.fogColor;
  float fogStart = Environment{}.fogStart;
  float fogEnd = Environment{}.fogEnd;
  float fogDensity = Environment{}.fogDensity;
};

}  // namespace engine

MOLTARRA_ENUM_NAMES(engine::FogMode, "None", "Linear", "Exponential", "ExponentialSquared");
