#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// The race's chase camera: follows the player's vehicle from behind and above, swings
// round smoothly when it turns, pulls back with speed and looks back while the vehicle
// reverses or the C key is held.
class PlayerCamera : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> target;
  float distance = 5;
  float height = 1.5f;
  float heightDamping = 2;
  float lookAtHeight = 0;
  float rotationSnapTime = 0.35f;
  float distanceSnapTime = 1.5f;
  float distanceMultiplier = 0.025f;

  void OnStart() override;
  void OnFrame() override;
  void OnLateFrame() override;

  // The root of the racer tagged "Player" (the player's vehicle), or null before it is spawned.
  static engine::SceneObject* FindPlayerVehicle();

  // Sets the yaw the camera swings to next: behind the target, or in front of it to look back.
  void HandleRotation();

  float usedDistance() const { return usedDistance_; }
  float currentRotationAngle() const { return currentRotationAngle_; }
  float wantedRotationAngle() const { return wantedRotationAngle_; }

 private:
  glm::vec3 lookAtVector_{0.0f};
  float usedDistance_ = 0;
  float wantedRotationAngle_ = 0;
  float wantedHeight_ = 0;
  float currentRotationAngle_ = 45;
  float currentHeight_ = 0;
  glm::vec3 wantedPosition_{0.0f};
  float yVelocity_ = 0;
  float zVelocity_ = 0;
};

}  // namespace moltarra
