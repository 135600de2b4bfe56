/*
 * Follows the vehicle from behind, smoothing height, yaw and distance separately before placing
 * the camera and turning it to the vehicle. OnFrame looks for a target until there is one, and
 * OnLateFrame does nothing without it. The smoothed values and their velocities live in members,
 * so each frame continues from the last.
 */
#include "camera/PlayerCamera.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/math/Numbers.h"
#include "platform/math/Rotation.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"

namespace moltarra {

MOLTARRA_COMPONENT(PlayerCamera);

void PlayerCamera::Describe(engine::Fields& f) {
  f.Add("target", &PlayerCamera::target)
      .Add("distance", &PlayerCamera::distance)
      .Add("height", &PlayerCamera::height)
      .Add("heightDamping", &PlayerCamera::heightDamping)
      .Add("lookAtHeight", &PlayerCamera::lookAtHeight)
      .Add("rotationSnapTime", &PlayerCamera::rotationSnapTime)
      .Add("distanceSnapTime", &PlayerCamera::distanceSnapTime)
      .Add("distanceMultiplier", &PlayerCamera::distanceMultiplier);
}

void PlayerCamera::OnStart() {
  // Taken once at the start, so a later change of lookAtHeight does not move the aim point.
  lookAtVector_ = glm::vec3(0, lookAtHeight, 0);
  if (currentRotationAngle_ <= 0) currentRotationAngle_ = 45;
  // Cameras of a higher order (the mounted views, the minimap) draw over the chase view.
  if (auto* camera = GetComponent<engine::Camera>()) camera->depth = -1;
}

engine::SceneObject* PlayerCamera::FindPlayerVehicle() {
  // The tag may sit on a part of the vehicle; the top of its hierarchy is returned, so callers
  // follow the whole vehicle.
  engine::SceneObject* player = engine::FindWithTag("Player");
  return player ? &player->node().root()->object() : nullptr;
}

void PlayerCamera::OnFrame() {
  if (!target) target = FindPlayerVehicle();
}

void PlayerCamera::OnLateFrame() {
  if (!target) return;
  const float dt = engine::Time::Current().frameTime();
  engine::Node& followed = target->node();
  const glm::vec3 targetPosition = followed.position();
  wantedHeight_ = targetPosition.y + height;
  currentHeight_ = node().position().y;
  // Approaches the angle HandleRotation chose on the previous frame, since that call comes further
  // down.
  currentRotationAngle_ =
      engine::math::SmoothApproachAngle(currentRotationAngle_, wantedRotationAngle_, yVelocity_, rotationSnapTime, dt);
  currentHeight_ = engine::math::Lerp(currentHeight_, wantedHeight_, heightDamping * dt);
  wantedPosition_ = glm::vec3(targetPosition.x, currentHeight_, targetPosition.z);
  const auto* body = target->GetComponent<engine::RigidBody>();
  const float speed = body ? glm::length(body->velocity()) : 0.0f;
  // The wanted distance grows with speed: with a distance of 6 and a multiplier of 0.05, 40 m/s
  // asks for 8.
  usedDistance_ = engine::math::SmoothApproachAngle(usedDistance_, distance + speed * distanceMultiplier, zVelocity_,
                                                    distanceSnapTime, dt);
  // Turns a backward offset by the smoothed yaw: at 0 the camera sits on the -z side of the
  // vehicle, at 90 on the -x side.
  wantedPosition_ += engine::math::AngleAxis(currentRotationAngle_, {0, 1, 0}) * glm::vec3(0, 0, -usedDistance_);
  HandleRotation();
  node().SetPosition(wantedPosition_);
  node().LookAt(targetPosition + lookAtVector_);
}

void PlayerCamera::HandleRotation() {
  engine::Node& followed = target->node();
  const auto* body = target->GetComponent<engine::RigidBody>();
  const glm::vec3 local = body ? followed.ToLocalDirection(body->velocity()) : glm::vec3(0.0f);
  const float yaw = followed.euler().y;
  // The margin of 1 m/s keeps a slight roll backwards from swinging the view round.
  const bool lookBack = local.z <= -1.0f || engine::Input::Current().GetKey(engine::Key::C);
  // The sum is not wrapped: a yaw of 270 gives 450, the same direction as 90.
  wantedRotationAngle_ = lookBack ? yaw + 180.0f : yaw;
}

}  // namespace moltarra
