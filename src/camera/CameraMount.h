#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// Keeps a camera fixed to the player's vehicle, at an offset in the vehicle's own axes
// and turned by angles relative to its heading: the mounted views the camera switcher
// steps through (over the handlebars, beside the rear wheel).
class CameraMount : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> target;  // found by the tag "Player" when empty
  glm::vec3 offset{0.0f, 1.2f, 0.2f};
  glm::vec3 angles{8.0f, 0.0f, 0.0f};

  void OnLateFrame() override;
};

}  // namespace moltarra
