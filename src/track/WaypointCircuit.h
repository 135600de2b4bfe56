#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// The track's route: a closed Catmull-Rom curve through the route nodes, sampled by
// the distance travelled along it from the first node. Any distance wraps into one lap.
class WaypointCircuit : public engine::Component {
 public:
  // A point on the route and the unit direction of travel there.
  struct RoutePoint {
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f};
    RoutePoint() = default;
    RoutePoint(const glm::vec3& position, const glm::vec3& direction) : position(position), direction(direction) {}
  };

  // The route nodes in driving order.
  struct WaypointList {
    engine::Ref<WaypointCircuit> circuit;
    std::vector<engine::Ref<engine::SceneObject>> items;
    static void Describe(engine::Fields& f);
  };

  static void Describe(engine::Fields& f);

  WaypointList waypointList;
  float pathSmoothness = 100;
  bool showPath = true;
  glm::vec4 pathColor{1.0f, 0.92f, 0.016f, 1.0f};

  void OnCreate() override;

  // The closed route's length, taken from the distance cache on first use.
  float Length();
  void SetLength(float length) { length_ = length; }
  const std::vector<engine::Ref<engine::SceneObject>>& Waypoints() const { return waypointList.items; }

  // Where a caller that samples the route again and again near its last sample left off:
  // the segment found last is tried first. The samples are exactly those without it.
  struct Cursor {
    int segmentEnd = -1;
  };

  glm::vec3 GetRoutePosition(float dist);
  RoutePoint GetRoutePoint(float dist);
  glm::vec3 GetRoutePosition(float dist, Cursor& cursor);
  RoutePoint GetRoutePoint(float dist, Cursor& cursor);
  // The uniform segment from p1 (i = 0) to p2 (i = 1).
  static glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                              float i);
  void CachePositionsAndDistances();

  int numPoints() const { return numPoints_; }

 private:
  int SegmentEnd(float dist, int n, Cursor& cursor) const;
  bool EndsSegment(int point, float dist, int n) const;

  int numPoints_ = 0;
  std::vector<glm::vec3> points_;
  std::vector<float> distances_;
  // Whether the distances only grow (a node lost while measuring leaves a hole at 0), so
  // that the segment of a distance can be found by halving.
  bool distancesAscend_ = false;
  float length_ = 0;
  int p0n_ = 0, p1n_ = 0, p2n_ = 0, p3n_ = 0;
  float i_ = 0;
  glm::vec3 P0_{0.0f}, P1_{0.0f}, P2_{0.0f}, P3_{0.0f};
  bool reportedUnusable_ = false;
};

}  // namespace moltarra
