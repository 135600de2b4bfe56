/*
 * Follows a racer along the route by moving a distance until the route point there matches the
 * racer's position. OnCreate makes the target and shares it with Statistics, OnStart sets the
 * starting distance from the path Statistics gathered, and OnFrame places the target, corrects the
 * distance and derives the completion from it.
 */
#include "track/ProgressTracker.h"

#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Numbers.h"
#include "platform/math/Rotation.h"
#include "platform/time/Time.h"
#include "race/RaceManager.h"
#include "track/Statistics.h"

namespace moltarra {

MOLTARRA_COMPONENT(ProgressTracker);

namespace {

bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void ProgressTracker::Describe(engine::Fields& f) {
  f.Add("lookAheadForTargetOffset", &ProgressTracker::lookAheadForTargetOffset)
      .Add("lookAheadForTargetFactor", &ProgressTracker::lookAheadForTargetFactor)
      .Add("lookAheadForSpeedOffset", &ProgressTracker::lookAheadForSpeedOffset)
      .Add("lookAheadForSpeedFactor", &ProgressTracker::lookAheadForSpeedFactor);
}

void ProgressTracker::OnCreate() {
  // With no race, target and circuit stay empty and OnFrame returns early.
  if (!RaceManager::Instance()) return;
  target = engine::CreateObject("New Progress Tracker");
  circuit = engine::FindComponent<WaypointCircuit>();
  if (auto* stats = GetComponent<Statistics>()) stats->target = target;
}

void ProgressTracker::OnStart() {
  if (auto* stats = GetComponent<Statistics>(); stats && !stats->path.empty() && stats->path.front()) {
    // The distance starts negative, so a racer 30 units from the first path node begins at -30 and
    // the stretch up to that node adds nothing to its completion.
    float start = glm::distance(node().position(), stats->path.front()->node().position());
    if (std::isfinite(start)) progressDistance = -start;
  }
  if (target) target->SetName(object().name() + "_ProgressTracker");
}

void ProgressTracker::OnDestroy() {
  // The target is an object of its own, so it has to be destroyed along with the tracker.
  if (target) engine::Destroy(target.Get());
}

Statistics* ProgressTracker::stats() {
  if (!stats_) stats_ = GetComponent<Statistics>();
  return stats_.Get();
}

void ProgressTracker::OnFrame() {
  WaypointCircuit* route = circuit.Get();
  engine::SceneObject* aim = target.Get();
  if (!route || !aim) return;
  glm::vec3 position = node().position();
  // An undefined position (a physics blow-up, a bad respawn point) would stay in the
  // smoothed speed for good; the tracker waits for the racer's next valid position.
  if (!IsFinite(position)) return;

  float dt = engine::Time::Current().frameTime();
  if (dt > 0) {
    // The frame time is the blend weight: at 0.02 s, a speed of 10 and a measured 20 give 10.2.
    float smoothed = engine::math::Lerp(speed, glm::distance(lastPosition, position) / dt, dt);
    if (std::isfinite(smoothed)) speed = smoothed;
  }

  aim->node().SetPosition(
      route
          ->GetRoutePoint(progressDistance + lookAheadForTargetOffset + lookAheadForTargetFactor * speed, targetCursor_)
          .position);
  // The heading is sampled at its own distance: at speed 30 the defaults put the position 23 units
  // ahead and the heading 35.
  glm::vec3 heading =
      route->GetRoutePoint(progressDistance + lookAheadForSpeedOffset + lookAheadForSpeedFactor * speed, headingCursor_)
          .direction;
  aim->node().SetRotation(engine::math::LookRotation(heading));

  progressPoint = route->GetRoutePoint(progressDistance, progressCursor_);
  glm::vec3 delta = progressPoint.position - position;
  // Negative once the racer has passed the point; from 0 to 5 the distance stays as it is.
  float ahead = glm::dot(delta, progressPoint.direction);
  // The progress point walks after the racer in half steps, forwards and backwards.
  if (ahead < 0) progressDistance += 0.5f * glm::length(delta);
  if (ahead > 5) progressDistance -= 0.5f * glm::length(delta);

  lastPosition = position;

  if (RaceManager* race = RaceManager::Instance()) {
    raceCompletion = Completion(progressDistance, race->raceDistance, race->totalLaps);
  }
}

float ProgressTracker::Completion(float progressDistance, float raceDistance, int totalLaps) {
  // Without a measured lap or a lap to run there is no share to give.
  if (!(raceDistance > 0) || totalLaps <= 0) return 0;
  // 1500 units on a 1000 unit lap make 150 percent of a lap, or 50 over three laps; a negative
  // distance gives a negative share.
  float completion = ((progressDistance / raceDistance) * 100.0f) / static_cast<float>(totalLaps);
  if (completion > 100.0f) completion = 100.0f;
  float hundredfold = completion * 100.0f;
  // 33.125 becomes 3312.5, which rounds to the even 3312 and returns 33.12.
  return static_cast<float>(engine::math::RoundHalfEven(hundredfold)) / 100.0f;
}

}  // namespace moltarra
