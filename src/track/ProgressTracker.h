#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "track/WaypointCircuit.h"

namespace moltarra {

class Statistics;

// How far a racer has come along the route, as one distance that keeps growing
// across laps, and the share of the whole race that makes. It also keeps a target
// node a little ahead of the racer, turned along the route.
class ProgressTracker : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<WaypointCircuit> circuit;
  float lookAheadForTargetOffset = 20;
  float lookAheadForTargetFactor = 0.1f;
  float lookAheadForSpeedOffset = 20;
  float lookAheadForSpeedFactor = 0.5f;
  engine::Ref<engine::SceneObject> target;
  float progressDistance = 0;
  float raceCompletion = 0;  // percent of the whole race, two decimals, at most 100
  glm::vec3 lastPosition{0.0f};
  float speed = 0;  // smoothed, world units per second
  WaypointCircuit::RoutePoint progressPoint;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

  // The share of the race for a distance: percent over all laps, at most 100, rounded
  // to two decimals with halves to the even neighbour.
  static float Completion(float progressDistance, float raceDistance, int totalLaps);

  // The racer's scoreboard beside it (the ranking reads it every frame): looked up again
  // only while absent.
  Statistics* stats();

 private:
  engine::Ref<Statistics> stats_;
  // The three points sampled each frame move on smoothly: each keeps its place on the route.
  WaypointCircuit::Cursor targetCursor_;
  WaypointCircuit::Cursor headingCursor_;
  WaypointCircuit::Cursor progressCursor_;
};

}  // namespace moltarra
