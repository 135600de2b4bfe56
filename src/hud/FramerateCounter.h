#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine::ui {
class Text;
}

namespace moltarra {

// Shows the frame rate in the HUD label on the same object, averaged over updateInterval
// seconds: green above 30 frames a second, yellow between 20 and 30, red below 20.
class FramerateCounter : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  float updateInterval = 0.5f;

  void OnStart() override;
  void OnFrame() override;

  // The colour for a measured rate; exactly 20 or 30 keeps the colour it had.
  static glm::vec4 BandColor(float fps, const glm::vec4& previous);

 private:
  void ShowRate();

  engine::Ref<engine::ui::Text> fpsText;
  float accum = 0;
  int frames = 0;
  float timeleft = 0;
  glm::vec4 color{0.0f};
};

}  // namespace moltarra
