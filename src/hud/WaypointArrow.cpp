/*
 * Turns a scene arrow towards the next node of the racer's path. OnStart looks up the Statistics
 * and the arrow; OnFrame checks both, asks ArrowWanted whether to show the arrow, then picks the
 * node for TurnTowards. Those two helpers use the references unchecked, so they may run only after
 * the checks in OnFrame.
 */
#include "hud/WaypointArrow.h"

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"
#include "race/RaceManager.h"
#include "track/Statistics.h"

namespace moltarra {

MOLTARRA_COMPONENT(WaypointArrow);

void WaypointArrow::Describe(engine::Fields& f) { f.Add("rotateSpeed", &WaypointArrow::rotateSpeed); }

void WaypointArrow::OnStart() {
  _stats = GetComponent<Statistics>();
  waypointArrow = engine::Find("WaypointArrow");
}

void WaypointArrow::OnFrame() {
  engine::SceneObject* arrow = waypointArrow.Get();
  Statistics* stats = _stats.Get();

  if (!arrow || !object().HasTag("Player") || !stats || stats->path.empty()) return;
  if (!ArrowWanted()) {
    arrow->SetActive(false);
    return;
  }
  arrow->SetActive(true);
  // A negative node number counts as 0 and one past the end wraps round: with 10 nodes, 12 means
  // node 2.
  const size_t next = static_cast<size_t>(std::max(stats->currentNodeNumber, 0)) % stats->path.size();
  if (const engine::SceneObject* node = stats->path[next].Get()) TurnTowards(*node);
}

bool WaypointArrow::ArrowWanted() const {
  const Statistics& stats = *_stats;
  if (stats.finishedRace || stats.knockedOut) return false;
  // The camera is looked for on the root of the arrow's hierarchy; if there is none, this test
  // does not hide the arrow.
  const auto* camera = waypointArrow->node().root()->object().GetComponent<engine::Camera>();
  if (camera && !camera->enabled()) return false;
  const RaceManager* race = RaceManager::Instance();
  return !(race && race->viewingReplay);
}

void WaypointArrow::TurnTowards(const engine::SceneObject& node) {
  engine::Node& arrow = waypointArrow->node();
  glm::vec3 direction = node.node().position() - arrow.position();
  // Dropping the height difference keeps the arrow level on slopes.
  direction.y = 0;
  if (glm::dot(direction, direction) < 1e-8f) return;  // standing on the node: no heading to turn to
  // The share of the remaining turn made this frame: 0.02 seconds at rotateSpeed 2 gives 4
  // percent, so the arrow slows as it lines up.
  const float t = engine::Time::Current().frameTime() * rotateSpeed;
  arrow.SetRotation(engine::math::Slerp(arrow.rotation(), engine::math::LookRotation(direction), t));
}

}  // namespace moltarra
