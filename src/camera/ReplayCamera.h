#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// Films the replay: keeps a fixed sideways and upward offset from the player's vehicle,
// slides back and forth along the world's z axis and turns smoothly to keep it in view.
class ReplayCamera : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> target;
  glm::vec3 offset{10, 5, 0};
  float distance = 10;
  float maxDistance = 20;
  float speed = 2.5f;
  float rotationSpeed = 5;

  void OnStart() override;
  void OnFrame() override;
  void OnLateFrame() override;

  // A triangle wave: aMin at aValue 0, aMax at aValue (aMax - aMin), aMin again at twice that.
  static float PingPong(float aValue, float aMin, float aMax);

 private:
  void FilmFromHere();
};

}  // namespace moltarra
