/*
 * Each late frame fits the camera's viewport to the HUD frame, then places the camera above the
 * vehicle, looking straight down. The fitting comes first and needs no target, so the view is
 * switched on and off with the frame even before a vehicle is found.
 */
#include "camera/MinimapCamera.h"

#include "camera/PlayerCamera.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiPlacement.h"

namespace moltarra {

MOLTARRA_COMPONENT(MinimapCamera);

void MinimapCamera::Describe(engine::Fields& f) {
  f.Add("target", &MinimapCamera::target)
      .Add("frame", &MinimapCamera::frame)
      .Add("height", &MinimapCamera::height)
      .Add("followHeading", &MinimapCamera::followHeading);
}

void MinimapCamera::OnLateFrame() {
  FitToFrame();
  if (!target) target = PlayerCamera::FindPlayerVehicle();
  if (!target) return;
  const engine::Node& vehicle = target->node();
  const glm::vec3 above = vehicle.position() + glm::vec3(0, height, 0);
  const float heading = followHeading ? vehicle.euler().y : 0.0f;
  node().SetWorldPose(above, engine::math::Euler({90, heading, 0}));
}

// The camera draws into the frame's rectangle as the canvas last laid it out, and only
// while the frame is on screen (not behind the pause or the end of the race).
void MinimapCamera::FitToFrame() {
  auto* camera = GetComponent<engine::Camera>();
  engine::ui::UiPlacement* element = frame.Get();
  if (!camera || !element) return;
  camera->SetEnabled(element->object().activeInTree());
  if (!camera->enabled()) return;
  engine::ui::Canvas* canvas = nullptr;
  // Starts at the element itself and climbs to the nearest canvas, whose size turns the element's
  // corners into fractions.
  for (engine::Node* n = &element->node(); n && !canvas; n = n->parent()) {
    canvas = n->object().GetComponent<engine::ui::Canvas>();
  }
  if (!canvas) return;
  const glm::vec2 canvasSize = canvas->size();
  if (canvasSize.x <= 0 || canvasSize.y <= 0) return;
  const glm::vec4 low = element->toCanvas() * glm::vec4(element->rect().min, 0, 1);
  const glm::vec4 high = element->toCanvas() * glm::vec4(element->rect().max, 0, 1);
  // Taking the smaller and larger of both corners keeps the rectangle positive if the transform
  // flips an axis. On a 1920 x 1080 canvas, corners (1440, 60) and (1860, 480) give an origin of
  // (0.75, 0.056) and a size of (0.219, 0.389).
  const glm::vec2 from = glm::min(glm::vec2(low), glm::vec2(high)) / canvasSize;
  const glm::vec2 to = glm::max(glm::vec2(low), glm::vec2(high)) / canvasSize;
  if (to.x <= from.x || to.y <= from.y) return;  // not laid out yet
  camera->rect = glm::vec4(from, to - from);
}

}  // namespace moltarra
