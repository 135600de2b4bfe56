/*
 * Each late frame rebuilds the camera's pose from the vehicle's full rotation, so the view pitches
 * and rolls with it as well as turning; until a vehicle is found the pose stays as it was.
 */
#include "camera/CameraMount.h"

#include "camera/PlayerCamera.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"

namespace moltarra {

MOLTARRA_COMPONENT(CameraMount);

void CameraMount::Describe(engine::Fields& f) {
  f.Add("target", &CameraMount::target).Add("offset", &CameraMount::offset).Add("angles", &CameraMount::angles);
}

void CameraMount::OnLateFrame() {
  if (!target) target = PlayerCamera::FindPlayerVehicle();
  if (!target) return;
  const engine::Node& vehicle = target->node();
  node().SetWorldPose(vehicle.ToWorldPoint(offset), vehicle.rotation() * engine::math::Euler(angles));
}

}  // namespace moltarra
