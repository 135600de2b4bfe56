/*
 * Turns a closed loop of waypoint nodes into a smooth route that can be sampled by distance. The
 * node positions and running distances are cached on creation; a sample wraps its distance into
 * one lap, finds the segment holding it, and interpolates through the four points around it. A
 * caller that keeps its own cursor between samples usually skips the search.
 */
#include "track/WaypointCircuit.h"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Numbers.h"

namespace moltarra {

MOLTARRA_COMPONENT(WaypointCircuit);

void WaypointCircuit::WaypointList::Describe(engine::Fields& f) {
  f.Add("circuit", &WaypointList::circuit).Add("items", &WaypointList::items);
}

void WaypointCircuit::Describe(engine::Fields& f) {
  f.Add("waypointList", &WaypointCircuit::waypointList)
      .Add("pathSmoothness", &WaypointCircuit::pathSmoothness)
      .Add("showPath", &WaypointCircuit::showPath)
      .Add("pathColor", &WaypointCircuit::pathColor)
      .Op("CachePositionsAndDistances", &WaypointCircuit::CachePositionsAndDistances);
}

void WaypointCircuit::OnCreate() {
  // The route is measured once; nodes moved later do not change it.
  if (waypointList.items.size() > 1) CachePositionsAndDistances();
  // Samples are refused unless the cached distances number one more than this count.
  numPoints_ = static_cast<int>(waypointList.items.size());
}

// Stores one entry more than there are nodes, the last being the first node again at the full lap
// distance. Four nodes in a 10 m square give 0, 10, 20, 30, 40.
void WaypointCircuit::CachePositionsAndDistances() {
  const auto& nodes = waypointList.items;
  size_t n = nodes.size();
  points_.assign(n + 1, glm::vec3(0.0f));
  distances_.assign(n + 1, 0.0f);
  if (n == 0) return;
  float accumulated = 0;
  for (size_t k = 0; k <= n; ++k) {
    engine::SceneObject* a = nodes[k % n].Get();
    engine::SceneObject* b = nodes[(k + 1) % n].Get();
    if (!a || !b) continue;
    glm::vec3 from = a->node().position();
    glm::vec3 to = b->node().position();
    points_[k] = from;
    distances_[k] = accumulated;
    accumulated += glm::distance(from, to);
  }
  // Binary search needs finite, ascending distances; when they are not, SegmentEnd falls back to a
  // plain scan.
  distancesAscend_ = std::all_of(distances_.begin(), distances_.end(), [](float d) { return std::isfinite(d); }) &&
                     std::is_sorted(distances_.begin(), distances_.end());
}

// Whether `point` is the first route point at or beyond the distance, the distances ascending.
bool WaypointCircuit::EndsSegment(int point, float dist, int n) const {
  if (point < 0 || point > n) return false;
  // With distances 0, 10, 20, 30, 40 and dist 15, point 2 fits: 20 is at or beyond it and 10 is
  // before it.
  return (point == n || distances_[point] >= dist) && (point == 0 || distances_[point - 1] < dist);
}

// The first route point at or beyond the distance (n when there is none).
int WaypointCircuit::SegmentEnd(float dist, int n, Cursor& cursor) const {
  if (distancesAscend_ && n <= static_cast<int>(distances_.size())) {
    // A racer's next sample lies in the segment of its last one or in the next.
    for (int guess : {cursor.segmentEnd, cursor.segmentEnd + 1}) {
      if (EndsSegment(guess, dist, n)) return cursor.segmentEnd = guess;
    }
    cursor.segmentEnd =
        static_cast<int>(std::lower_bound(distances_.begin(), distances_.begin() + n, dist) - distances_.begin());
    return cursor.segmentEnd;
  }
  int point = 0;
  while (point < n && distances_[point] < dist) ++point;
  return point;
}

float WaypointCircuit::Length() {
  if (length_ == 0 && !distances_.empty()) length_ = distances_.back();
  return length_;
}

glm::vec3 WaypointCircuit::GetRoutePosition(float dist) {
  Cursor fresh;
  return GetRoutePosition(dist, fresh);
}

glm::vec3 WaypointCircuit::GetRoutePosition(float dist, Cursor& cursor) {
  int n = numPoints_;
  float length = Length();
  // Written as !(length > 0) so that a NaN length is refused as well. The error is logged once per
  // circuit, not on each sample.
  if (n < 2 || static_cast<int>(distances_.size()) != n + 1 || !(length > 0)) {
    if (!reportedUnusable_) {
      spdlog::error("Route \"{}\" needs at least two route nodes at distinct positions", object().name());
      reportedUnusable_ = true;
    }
    return points_.empty() ? glm::vec3(0.0f) : points_.front();
  }
  // Rounding down wraps negative distances too: on a 40 m lap, -5 becomes 35. The clamp then
  // catches rounding at the ends.
  dist = dist - std::floor(dist / length) * length;
  dist = engine::math::Clamp(dist, 0.0f, length);

  int point = SegmentEnd(dist, n, cursor);

  p1n_ = (point - 1 + n) % n;
  p2n_ = point;
  float d1 = distances_[p1n_];
  // Read before the index is wrapped, so that the closing leg ends at the full lap distance: at 35
  // of 40, d1 is 30, d2 is 40 and the fraction 0.5. At distance 0, d1 is 30 and d2 is 0, which
  // gives 1, the first node itself.
  float d2 = distances_[p2n_];
  // Nodes at the same spot make a segment without length, which would divide by zero.
  i_ = d1 == d2 ? 0.0f : engine::math::Clamp((dist - d1) / (d2 - d1), 0.0f, 1.0f);
  p0n_ = (point - 2 + n) % n;
  p3n_ = (point + 1) % n;
  p2n_ = p2n_ % n;

  P0_ = points_[p0n_];
  P1_ = points_[p1n_];
  P2_ = points_[p2n_];
  P3_ = points_[p3n_];
  return CatmullRom(P0_, P1_, P2_, P3_, i_);
}

WaypointCircuit::RoutePoint WaypointCircuit::GetRoutePoint(float dist) {
  Cursor fresh;
  return GetRoutePoint(dist, fresh);
}

WaypointCircuit::RoutePoint WaypointCircuit::GetRoutePoint(float dist, Cursor& cursor) {
  glm::vec3 a = GetRoutePosition(dist, cursor);
  // The direction comes from a second sample 0.1 further on, wrapped over the lap's end like the
  // first. It is zero if the two samples coincide.
  glm::vec3 b = GetRoutePosition(dist + 0.1f, cursor);
  glm::vec3 delta = b - a;
  float length = glm::length(delta);
  return RoutePoint(a, length < 0.00001f ? glm::vec3(0.0f) : delta / length);
}

// Passes through p1 at i = 0 and p2 at i = 1; p0 and p3 only shape the tangents there, so
// neighbouring segments join smoothly.
glm::vec3 WaypointCircuit::CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                      const glm::vec3& p3, float i) {
  float i2 = i * i;
  float i3 = i2 * i;
  return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * i3);
}

}  // namespace moltarra
