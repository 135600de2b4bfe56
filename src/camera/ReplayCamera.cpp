/*
 * Takes over from the chase camera when a replay starts: it turns that component off and makes the
 * switcher show this object's own camera. After that, OnFrame finds the vehicle and works out the
 * slide along z, and OnLateFrame places the camera from that value and turns it towards the
 * vehicle.
 */
#include "camera/ReplayCamera.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraSwitcher.h"
#include "camera/PlayerCamera.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"

namespace moltarra {

MOLTARRA_COMPONENT(ReplayCamera);

void ReplayCamera::Describe(engine::Fields& f) {
  f.Add("target", &ReplayCamera::target)
      .Add("offset", &ReplayCamera::offset)
      .Add("distance", &ReplayCamera::distance)
      .Add("maxDistance", &ReplayCamera::maxDistance)
      .Add("speed", &ReplayCamera::speed)
      .Add("rotationSpeed", &ReplayCamera::rotationSpeed);
}

// Folds the value into one period, then mirrors the second half. From -20 to 20 the length is 40
// and the period 80, so 50 gives 40 - 10 - 20 = 10.
float ReplayCamera::PingPong(float aValue, float aMin, float aMax) {
  float length = aMax - aMin;
  float period = 2 * length;
  // An empty range would divide by zero below.
  if (period <= 0) return aMin;
  float r = std::clamp(aValue - std::floor(aValue / period) * period, 0.0f, period);
  return length - std::abs(r - length) + aMin;
}

void ReplayCamera::OnStart() {
  if (auto* chase = GetComponent<PlayerCamera>()) chase->SetEnabled(false);
  FilmFromHere();
}

// The player may have ridden in a mounted view (the V key), which left this object's camera
// and listener off: the replay is seen and heard from here whichever view was on.
void ReplayCamera::FilmFromHere() {
  auto* view = GetComponent<engine::Camera>();
  auto* switcher = engine::FindComponent<CameraSwitcher>();
  if (!view || !switcher) return;
  const auto& views = switcher->cameras();
  for (size_t i = 0; i < views.size(); ++i) {
    if (views[i].Get() == view) switcher->EnableCamera(static_cast<int>(i));
  }
}

void ReplayCamera::OnFrame() {
  // Tried again each frame until the vehicle has been spawned.
  if (!target) target = PlayerCamera::FindPlayerVehicle();
  distance = PingPong(static_cast<float>(engine::Time::Current().time()) * speed, -maxDistance, maxDistance);
}

void ReplayCamera::OnLateFrame() {
  engine::SceneObject* filmed = target.Get();
  if (!filmed) return;
  glm::vec3 aim = filmed->node().position();
  glm::vec3 place(aim.x + offset.x, aim.y + offset.y, aim.z + distance);
  engine::Node& self = node();
  self.SetPosition(place);
  // From the vehicle's own position there is no direction to look in.
  if (aim == place) return;
  glm::quat goal = engine::math::LookRotation(aim - place);
  // Capped so a long frame cannot overshoot: 0.3 s at speed 5 gives 1.5, used as 1.
  float fraction = std::min(1.0f, engine::Time::Current().frameTime() * rotationSpeed);
  self.SetRotation(engine::math::Slerp(self.rotation(), goal, fraction));
}

}  // namespace moltarra
