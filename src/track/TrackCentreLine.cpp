/*
 * Builds a closed curve from a track's points and answers geometric questions about it. The
 * constructor fills long gaps, evaluates the spline finely, measures it and stores evenly spaced
 * samples; At interpolates between those, and Curvature and Stations are built on At. The checks
 * for crossings, folds, overlaps and near sides work on Stations, with StationGrid narrowing down
 * the pairs to compare in all but the fold check. With too few points or too short a curve the
 * samples stay empty, and then At gives a default station and Stations an empty list.
 */
#include "track/TrackCentreLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace moltarra {

namespace {

constexpr float kPi = 3.14159265358979f;

// A point of a centripetal Catmull-Rom segment from p1 (t = t1) to p2 (t = t2).
glm::vec3 Centripetal(const glm::vec3 p[4], const float t[4], float u) {
  // u runs from 0 at p[1] to 1 at p[2]; the point comes from three rounds of linear blends over
  // the knots, from four points to three, to two, to one.
  float tt = t[1] + (t[2] - t[1]) * u;
  auto mix = [](const glm::vec3& a, const glm::vec3& b, float ta, float tb, float at) {
    return a * ((tb - at) / (tb - ta)) + b * ((at - ta) / (tb - ta));
  };
  glm::vec3 a1 = mix(p[0], p[1], t[0], t[1], tt);
  glm::vec3 a2 = mix(p[1], p[2], t[1], t[2], tt);
  glm::vec3 a3 = mix(p[2], p[3], t[2], t[3], tt);
  glm::vec3 b1 = mix(a1, a2, t[0], t[2], tt);
  glm::vec3 b2 = mix(a2, a3, t[1], t[3], tt);
  return mix(b1, b2, t[1], t[2], tt);
}

// The square root of the distance is what makes the spline centripetal. The floor keeps
// neighbouring knots about 0.01 apart at least, so the blends do not divide by zero where two
// points coincide.
float Knot(const glm::vec3& a, const glm::vec3& b) { return std::sqrt(std::max(glm::distance(a, b), 1e-4f)); }

float Heading(const glm::vec3& forward) { return std::atan2(forward.x, forward.z); }

// Keeps a difference of headings on the short way round: 3.1 - (-3.1) = 6.2 becomes about -0.08.
float WrapAngle(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}

// Whether the level segments ab and cd cross.
bool Cross(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
  auto side = [](const glm::vec3& p, const glm::vec3& q, const glm::vec3& r) {
    return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
  };
  float d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

float LevelDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The width of a station's side that faces a point.
float FacingWidth(const TrackCentreLine::Station& s, const glm::vec3& towards) {
  return glm::dot(s.right, towards - s.position) >= 0 ? s.widthRight : s.widthLeft;
}

// The file's points with long gaps filled in along straight lines, so that a long
// straight between two points stays straight and only the corners are rounded off.
std::vector<TrackDescription::Point> Filled(const std::vector<TrackDescription::Point>& given) {
  constexpr float kLongest = 12.0f;
  std::vector<TrackDescription::Point> out;
  for (size_t i = 0; i < given.size(); ++i) {
    const auto& a = given[i];
    const auto& b = given[(i + 1) % given.size()];
    // A 30 m gap gives three parts, with points at 0, 10 and 20 m; the end point is added as the
    // next pair's start. Coinciding points still give one part, so no given point is lost.
    int parts = std::max(1, static_cast<int>(std::ceil(glm::distance(a.position, b.position) / kLongest)));
    for (int k = 0; k < parts; ++k) {
      float t = static_cast<float>(k) / parts;
      out.push_back({a.position + (b.position - a.position) * t, a.left + (b.left - a.left) * t,
                     a.right + (b.right - a.right) * t});
    }
  }
  return out;
}

// Stations sorted into square cells on the level, so that the stations near one are found
// without comparing it with every other: the stations within `reach` of a station lie in its
// cell or the eight around it.
class StationGrid {
 public:
  // A reach that is zero, negative, infinite or not a number puts all stations into one cell,
  // which is slower but misses none.
  StationGrid(const std::vector<TrackCentreLine::Station>& stations, float reach)
      : cell_(reach > 0 && std::isfinite(reach) ? reach : std::numeric_limits<float>::infinity()) {
    cellOf_.reserve(stations.size());
    for (size_t i = 0; i < stations.size(); ++i) {
      Cell c = CellOf(stations[i].position);
      cellOf_.push_back(c);
      cells_[Key(c)].push_back(static_cast<int>(i));
    }
  }

  // The stations after station `i` (from `first` on) in its cell and the cells around it, in
  // increasing order.
  const std::vector<int>& NearAfter(size_t i, size_t first) {
    // The result is a member reused by the next call, so a caller must be done with the list
    // before asking again.
    near_.clear();
    const Cell c = cellOf_[i];
    for (int64_t dz = -1; dz <= 1; ++dz) {
      for (int64_t dx = -1; dx <= 1; ++dx) {
        auto it = cells_.find(Key({c.x + dx, c.z + dz}));
        if (it == cells_.end()) continue;
        for (int j : it->second) {
          if (static_cast<size_t>(j) >= first) near_.push_back(j);
        }
      }
    }
    // The cells are visited by position, not by station number; sorting lets the searches report
    // the same first pair as a plain double loop.
    std::sort(near_.begin(), near_.end());
    return near_;
  }

 private:
  struct Cell {
    int64_t x, z;
  };
  Cell CellOf(const glm::vec3& p) const {
    if (std::isinf(cell_)) return {0, 0};
    auto index = [this](float v) {
      float c = std::floor(v / cell_);
      // Converting a huge or non-finite float to an integer is undefined, so the index is limited
      // first and falls back to 0.
      return std::isfinite(c) ? static_cast<int64_t>(std::clamp(c, -1e9f, 1e9f)) : int64_t{0};
    };
    return {index(p.x), index(p.z)};
  }
  // Indices stay within about a billion either way, so z spans less than the factor and two cells
  // do not share a key, while the product still fits into 64 bits.
  static int64_t Key(Cell c) { return c.x * 4000000007LL + c.z; }

  float cell_;
  std::vector<Cell> cellOf_;
  std::unordered_map<int64_t, std::vector<int>> cells_;
  std::vector<int> near_;
};

float WidestSide(const std::vector<TrackCentreLine::Station>& stations) {
  float widest = 0;
  for (const auto& s : stations) widest = std::max({widest, s.widthLeft, s.widthRight});
  return widest;
}

}  // namespace

TrackCentreLine::TrackCentreLine(const std::vector<TrackDescription::Point>& given) {
  std::vector<TrackDescription::Point> points = Filled(given);
  size_t n = points.size();
  if (n < 2) return;
  // The curve, finely, with its widths.
  struct Fine {
    glm::vec3 position;
    float left, right;
  };
  std::vector<Fine> fine;
  for (size_t i = 0; i < n; ++i) {
    glm::vec3 p[4] = {points[(i + n - 1) % n].position, points[i].position, points[(i + 1) % n].position,
                      points[(i + 2) % n].position};
    float t[4] = {0, 0, 0, 0};
    for (int k = 1; k < 4; ++k) t[k] = t[k - 1] + Knot(p[k - 1], p[k]);
    int steps = std::max(4, static_cast<int>(std::ceil(glm::distance(p[1], p[2]) * 4)));
    const auto& a = points[i];
    const auto& b = points[(i + 1) % n];
    for (int s = 0; s < steps; ++s) {
      float u = static_cast<float>(s) / steps;
      fine.push_back({Centripetal(p, t, u), a.left + (b.left - a.left) * u, a.right + (b.right - a.right) * u});
    }
  }
  std::vector<float> along(fine.size() + 1, 0.0f);
  for (size_t k = 0; k < fine.size(); ++k) {
    along[k + 1] = along[k] + glm::distance(fine[k].position, fine[(k + 1) % fine.size()].position);
  }
  length_ = along.back();
  // The negated test also stops a length that is not a number.
  if (!(length_ > 1.0f)) return;

  // Resampled at equal steps of about a metre, closing the loop exactly.
  int count = std::max(8, static_cast<int>(std::ceil(length_)));
  // A curve of 1000.4 m gets 1001 samples about 0.9994 m apart, so the gap from the last back to
  // the first equals the others.
  float step = length_ / count;
  samples_.resize(count);
  // d only grows, so k moves forward through the fine points once instead of searching again for
  // each sample.
  size_t k = 0;
  for (int i = 0; i < count; ++i) {
    float d = i * step;
    while (k + 1 < fine.size() && along[k + 1] < d) ++k;
    const Fine& a = fine[k];
    const Fine& b = fine[(k + 1) % fine.size()];
    float span = along[k + 1] - along[k];
    float u = span > 0 ? std::clamp((d - along[k]) / span, 0.0f, 1.0f) : 0.0f;
    Station& s = samples_[i];
    s.position = a.position + (b.position - a.position) * u;
    s.widthLeft = a.left + (b.left - a.left) * u;
    s.widthRight = a.right + (b.right - a.right) * u;
    s.distance = d;
  }
  for (int i = 0; i < count; ++i) {
    glm::vec3 ahead = samples_[(i + 1) % count].position - samples_[(i + count - 1) % count].position;
    glm::vec3 forward = glm::length(ahead) > 0 ? glm::normalize(ahead) : glm::vec3(0, 0, 1);
    // A quarter turn with the slope dropped: forward (0, 0, 1) gives right (1, 0, 0).
    glm::vec3 level(forward.z, 0.0f, -forward.x);
    samples_[i].forward = forward;
    samples_[i].right = glm::length(level) > 1e-5f ? glm::normalize(level) : glm::vec3(1, 0, 0);
  }
}

TrackCentreLine::Station TrackCentreLine::At(float distance) const {
  if (samples_.empty()) return {};
  int count = static_cast<int>(samples_.size());
  float step = length_ / count;
  // Rounding down handles negative distances too: -60 on a 1000 m lap gives 940.
  float d = distance - std::floor(distance / length_) * length_;
  int i = std::min(static_cast<int>(d / step), count - 1);
  float u = std::clamp((d - i * step) / step, 0.0f, 1.0f);
  const Station& a = samples_[i];
  const Station& b = samples_[(i + 1) % count];
  Station s = a;
  s.position = a.position + (b.position - a.position) * u;
  s.widthLeft = a.widthLeft + (b.widthLeft - a.widthLeft) * u;
  s.widthRight = a.widthRight + (b.widthRight - a.widthRight) * u;
  glm::vec3 forward = a.forward + (b.forward - a.forward) * u;
  s.forward = glm::length(forward) > 0 ? glm::normalize(forward) : a.forward;
  glm::vec3 right = a.right + (b.right - a.right) * u;
  s.right = glm::length(right) > 0 ? glm::normalize(right) : a.right;
  s.distance = d;
  return s;
}

float TrackCentreLine::Curvature(float distance) const {
  const float h = 4.0f;
  float turn = WrapAngle(Heading(At(distance + h).forward) - Heading(At(distance - h).forward));
  // In a right-hand bend of 50 m radius the heading turns 0.16 radians over the 8 m, giving 0.02.
  return turn / (2 * h);
}

std::vector<TrackCentreLine::Station> TrackCentreLine::Stations(float step) const {
  std::vector<Station> out;
  if (samples_.empty() || step <= 0) return out;
  // The step is adjusted so that whole steps close the lap: 1004 m at a step of 10 gives 100
  // stations 10.04 m apart.
  int count = std::max(4, static_cast<int>(std::round(length_ / step)));
  float exact = length_ / count;
  out.reserve(count);
  for (int i = 0; i < count; ++i) out.push_back(At(i * exact));
  return out;
}

std::optional<std::pair<float, float>> TrackCentreLine::FirstCrossing() const {
  auto s = Stations(2.0f);
  size_t n = s.size();
  float longest = 0;
  for (size_t i = 0; i < n; ++i) longest = std::max(longest, LevelDistance(s[i].position, s[(i + 1) % n].position));
  // Two pieces that cross start less than two piece lengths apart.
  StationGrid grid(s, 2 * longest + 0.01f);
  for (size_t i = 0; i < n; ++i) {
    // Piece i + 1 shares an end with piece i, so the search starts one further on.
    for (int k : grid.NearAfter(i, i + 2)) {
      size_t j = static_cast<size_t>(k);
      if (i == 0 && j == n - 1) continue;  // neighbours across the start line
      if (Cross(s[i].position, s[(i + 1) % n].position, s[j].position, s[(j + 1) % n].position)) {
        return std::make_pair(s[i].distance, s[j].distance);
      }
    }
  }
  return std::nullopt;
}

std::optional<float> TrackCentreLine::FirstFold() const {
  for (const Station& s : Stations(2.0f)) {
    float k = Curvature(s.distance);
    if (k == 0) continue;
    // The inner side is the right one in a right-hand bend. A curvature of 0.1 means a radius of
    // 10 m, so an inner width of 10 m or more is a fold.
    float inner = k > 0 ? s.widthRight : s.widthLeft;
    if (inner >= 1.0f / std::abs(k)) return s.distance;
  }
  return std::nullopt;
}

std::optional<std::pair<float, float>> TrackCentreLine::FirstOverlap() const {
  auto s = Stations(2.0f);
  size_t n = s.size();
  StationGrid grid(s, 2 * WidestSide(s) + 0.01f);  // no two stations overlap from farther apart
  for (size_t i = 0; i < n; ++i) {
    for (int k : grid.NearAfter(i, i + 1)) {
      const Station& j = s[static_cast<size_t>(k)];
      float along = std::min(j.distance - s[i].distance, length_ - (j.distance - s[i].distance));
      float reach = FacingWidth(s[i], j.position) + FacingWidth(j, s[i].position);
      // With 5 m on each facing side reach is 10 m, so pairs less than 24 m apart along the road
      // are skipped; they would otherwise pass for an overlap.
      if (along < 2 * reach + 4) continue;  // the same stretch of road
      if (LevelDistance(s[i].position, j.position) < reach) return std::make_pair(s[i].distance, j.distance);
    }
  }
  return std::nullopt;
}

std::vector<int> TrackCentreLine::SidesNearItself(float step, float clearance) const {
  auto s = Stations(step);
  size_t n = s.size();
  std::vector<int> sides(n, 0);
  StationGrid grid(s, 2 * WidestSide(s) + clearance + 0.01f);
  for (size_t i = 0; i < n; ++i) {
    for (int k : grid.NearAfter(i, i + 1)) {
      size_t j = static_cast<size_t>(k);
      float along = std::min(s[j].distance - s[i].distance, length_ - (s[j].distance - s[i].distance));
      float reach = FacingWidth(s[i], s[j].position) + FacingWidth(s[j], s[i].position) + clearance;
      if (along < 2 * reach) continue;
      if (LevelDistance(s[i].position, s[j].position) >= reach) continue;
      // The sides are bits, so a station with road close on both ends up with 3. Each pair is
      // visited once, hence the marks on both stations.
      sides[i] |= glm::dot(s[i].right, s[j].position - s[i].position) >= 0 ? 2 : 1;
      sides[j] |= glm::dot(s[j].right, s[i].position - s[j].position) >= 0 ? 2 : 1;
    }
  }
  return sides;
}

}  // namespace moltarra
