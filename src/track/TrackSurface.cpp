/*
 * Builds what the bikes ride on and hit from a centre line sampled at a fixed step: the road with
 * its painted lines and kerbs, the ground around it, and the barriers. Kerbs and barriers follow
 * one pattern: flag stations by curvature or clearance, gather the flags into runs, drop runs that
 * turn too little, then sweep geometry along the rest. The ground goes through a helper that finds
 * the nearest station to a point and blends from road height to a smoothed far height. That helper
 * must know the sample spacing before heights are asked of it.
 */
#include "track/TrackSurface.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/core/Node.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Terrain.h"
#include "platform/render/Texture.h"
#include "track/TrackParts.h"

namespace moltarra::tracksurface {

namespace {

using Station = TrackCentreLine::Station;
using trackparts::StripRow;

// Run lengths and extensions below count stations, not metres, so changing this step also changes
// how far kerbs and barriers reach past their bends.
constexpr float kStationStep = 2.0f;
constexpr float kBarrierPieceLength = 24.0f;
constexpr float kShoulder = 7.0f;    // level ground beside the road before it blends into the land (at least)
constexpr float kBlend = 45.0f;      // metres over which the land rises or falls to its own height
constexpr float kUnderRoad = 0.12f;  // the ground under the road lies this far below it
constexpr float kBesideRoad = 0.03f;

// Bits rather than plain values, because BuildBarriers tests them against the mask that
// SidesNearItself gives for each station.
enum SideBit { kLeft = 1, kRight = 2 };

// Eases from 0 to 1 with no slope at either end, so the land leaves the shoulder and meets its far
// height without a crease. Input outside 0 to 1 is clamped.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A point `beyond` metres outside the road's edge on the given side; a negative value moves it in
// over the road. `lift` is straight up, whatever the slope of the road.
glm::vec3 Edge(const Station& s, int side, float beyond, float lift = 0) {
  glm::vec3 p =
      side == kLeft ? s.position - s.right * (s.widthLeft + beyond) : s.position + s.right * (s.widthRight + beyond);
  return p + glm::vec3(0, lift, 0);
}

// Stations in runs where `wanted` holds, each run widened by `extend` stations; the
// runs as index lists (wrapping round the start line).
std::vector<std::vector<int>> Runs(const std::vector<bool>& wanted, int extend, int shortest) {
  int n = static_cast<int>(wanted.size());
  std::vector<bool> grown(n, false);
  for (int i = 0; i < n; ++i) {
    if (!wanted[i]) continue;
    // The double modulo keeps the index in range below zero too: with 100 stations, i = 1 and k =
    // -3 give 98.
    for (int k = -extend; k <= extend; ++k) grown[((i + k) % n + n) % n] = true;
  }
  std::vector<std::vector<int>> runs;
  // With no gap there is no station to start from, so the whole lap becomes one run, and station 0
  // is repeated at its end to close the ring.
  if (std::all_of(grown.begin(), grown.end(), [](bool b) { return b; })) {
    runs.emplace_back();
    for (int i = 0; i < n; ++i) runs.back().push_back(i);
    runs.back().push_back(0);
    return runs;
  }
  int first = 0;
  while (grown[first]) ++first;  // a station outside every run, to start from
  std::vector<int> current;
  // Walking one lap from a gap keeps a run over the start line whole: with 10 stations and 9, 0
  // and 1 grown, the walk starts after 2 and yields 9, 0, 1. The last step lands on the gap again,
  // which ends the final run.
  for (int k = 1; k <= n; ++k) {
    int i = (first + k) % n;
    if (grown[i]) {
      current.push_back(i);
    } else if (!current.empty()) {
      if (static_cast<int>(current.size()) >= shortest) runs.push_back(current);
      current.clear();
    }
  }
  if (static_cast<int>(current.size()) >= shortest) runs.push_back(current);
  return runs;
}

// How far the road turns over a run of stations, in degrees, positive to the right
// (a run that hardly turns is a wobble of the curve, not a bend).
float SignedTurn(const std::vector<Station>& stations, const std::vector<int>& run) {
  float turn = 0;
  for (size_t k = 1; k < run.size(); ++k) {
    const glm::vec3& a = stations[run[k - 1]].forward;
    const glm::vec3& b = stations[run[k]].forward;
    // Headings jump at half a turn, so the difference is brought back into that range: from 179 to
    // -179 degrees is -358 raw, and counts as 2 to the right.
    float step = std::atan2(b.x, b.z) - std::atan2(a.x, a.z);
    while (step > 3.14159265f) step -= 6.2831853f;
    while (step < -3.14159265f) step += 6.2831853f;
    turn += step;
  }
  return turn * 57.29578f;
}

float Turn(const std::vector<Station>& stations, const std::vector<int>& run) {
  return std::abs(SignedTurn(stations, run));
}

// `closed` joins the last row to the first, for strips that go round the whole lap. Without
// `collide` the strip is only drawn.
void AddStrip(engine::Node& parent, const std::string& name, const std::vector<StripRow>& rows, bool closed,
              const std::string& material, bool collide) {
  auto mesh = trackparts::Strip(rows, closed, name);
  engine::SceneObject* object =
      trackparts::MeshObject(parent, name, mesh, material, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), false);
  trackparts::SetLayer(*object, "Track");
  if (collide) trackparts::AddMeshCollider(*object, *mesh);
}

void AddEdgeLines(engine::Node& parent, const std::vector<Station>& stations) {
  for (int side : {kLeft, kRight}) {
    std::vector<StripRow> rows;
    for (const Station& s : stations) {
      glm::vec3 outer = Edge(s, side, -0.3f, 0.012f), inner = Edge(s, side, -0.55f, 0.012f);
      // Rows run from left to right as in the road surface, so outer and inner swap between the
      // sides; otherwise one line would face downwards.
      rows.push_back(side == kLeft ? StripRow{outer, inner, s.distance / 4} : StripRow{inner, outer, s.distance / 4});
    }
    AddStrip(parent, side == kLeft ? "Line Left" : "Line Right", rows, true, "TrackPaint", false);
  }
}

void AddKerbs(engine::Node& parent, const TrackCentreLine& line, const std::vector<Station>& stations) {
  int n = static_cast<int>(stations.size());
  for (int side : {kLeft, kRight}) {
    std::vector<bool> wanted(n, false);
    for (int i = 0; i < n; ++i) {
      float k = line.Curvature(stations[i].distance);
      if (k == 0) continue;
      float radius = 1.0f / std::abs(k);
      // Positive curvature bends to the right, so the right side is then the inside. At a radius
      // of 100 m only the inside gets a kerb (100 < 160, but not < 70); at 50 m both sides do.
      bool inside = (k > 0) == (side == kRight);
      wanted[i] = radius < (inside ? kKerbInsideRadius : kKerbOutsideRadius);
    }
    int count = 0;
    for (const auto& run : Runs(wanted, 3, 6)) {
      // Tight curvature over a short stretch may only be a wobble, so a run has to turn by at
      // least 12 degrees in total to earn a kerb.
      if (Turn(stations, run) < 12.0f) continue;
      std::vector<StripRow> rows;
      for (int i : run) {
        const Station& s = stations[i];
        // The inner edge overlaps the road by 2 cm so no gap opens between them; from there the
        // kerb rises to 7 cm at its outer edge.
        glm::vec3 inner = Edge(s, side, -0.02f, 0.01f), outer = Edge(s, side, 1.3f, 0.07f);
        rows.push_back(side == kLeft ? StripRow{outer, inner, s.distance / 4} : StripRow{inner, outer, s.distance / 4});
      }
      // The count goes up only for kerbs that are built, so the names are numbered from 1 without
      // gaps on each side.
      std::string name = std::string(side == kLeft ? "Kerb Left " : "Kerb Right ") + std::to_string(++count);
      AddStrip(parent, name, rows, false, "TrackKerb", true);
    }
  }
}

}  // namespace

void BuildRoad(engine::Node& parent, const TrackCentreLine& line) {
  engine::SceneObject* road = trackparts::Group(parent, "Road");
  trackparts::SetLayer(*road, "Track");
  auto stations = line.Stations(kStationStep);
  std::vector<StripRow> rows;
  for (const Station& s : stations) rows.push_back({s.LeftEdge(), s.RightEdge(), s.distance / 8});
  AddStrip(road->node(), "Surface", rows, true, "TrackRoad", true);
  AddEdgeLines(road->node(), stations);
  AddKerbs(road->node(), line, stations);
}

namespace {

// The lay of the land around the road: level beside it, blending into a height
// field drawn from the road's own heights farther away.
class GroundShape {
 public:
  GroundShape(const TrackCentreLine& line) : stations_(line.Stations(kStationStep)) {
    for (const Station& s : stations_) maxWidth_ = std::max({maxWidth_, s.widthLeft, s.widthRight});
    // Every 20th station is enough for the far height, which adds up all of these points for each
    // ground sample.
    for (size_t i = 0; i < stations_.size(); i += 20) coarse_.push_back(stations_[i].position);
    // The grid covers just the cells between the lowest and highest that hold a station; Nearest
    // clips its search to the same bounds, so it never indexes outside.
    lowCell_ = highCell_ = Cell(stations_.front().position);
    for (const Station& s : stations_) {
      auto [x, z] = Cell(s.position);
      lowCell_ = {std::min(lowCell_.first, x), std::min(lowCell_.second, z)};
      highCell_ = {std::max(highCell_.first, x), std::max(highCell_.second, z)};
    }
    columns_ = highCell_.first - lowCell_.first + 1;
    cells_.resize(static_cast<size_t>(columns_) * (highCell_.second - lowCell_.second + 1));
    for (size_t i = 0; i < stations_.size(); ++i) {
      auto [x, z] = Cell(stations_[i].position);
      cells_[static_cast<size_t>(z - lowCell_.second) * columns_ + (x - lowCell_.first)].push_back(static_cast<int>(i));
    }
    // Measured from the centre line: the widest side plus shoulder and blend. A shorter reach
    // would lose the station before the blend had run out and leave a step in the land.
    reach_ = maxWidth_ + kShoulder + kBlend;
  }

  // The station points into the shape's own list, so a result must not outlive the shape. It is
  // null when no station lies within reach.
  struct Near {
    const Station* station = nullptr;
    float edgeDistance = 0;  // beyond the road's edge; negative on the road
    int side = 0;
  };

  // The nearest station within `reach` metres (the whole blend zone when not given).
  Near Nearest(const glm::vec3& p, float reach = 0) const {
    Near best;
    if (reach <= 0) reach = reach_;
    float bestDistance = reach * reach;
    // Only x and z count here; the height of `p` is ignored. The span is rounded up so that cells
    // partly within reach are searched too.
    auto [cx, cz] = Cell(p);
    int span = static_cast<int>(std::ceil(reach / kCell));
    for (int z = std::max(cz - span, lowCell_.second); z <= std::min(cz + span, highCell_.second); ++z) {
      for (int x = std::max(cx - span, lowCell_.first); x <= std::min(cx + span, highCell_.first); ++x) {
        const auto& cell = cells_[static_cast<size_t>(z - lowCell_.second) * columns_ + (x - lowCell_.first)];
        for (int i : cell) {
          const Station& s = stations_[i];
          glm::vec2 d(p.x - s.position.x, p.z - s.position.z);
          float d2 = glm::dot(d, d);
          if (d2 >= bestDistance) continue;
          bestDistance = d2;
          float lateral = glm::dot(glm::vec2(s.right.x, s.right.z), d);
          best.station = &s;
          best.side = lateral >= 0 ? kRight : kLeft;
          // Measured across the road at that station: 9 m to the right of the centre line, where
          // the right side is 5 m wide, gives 4; 3 m gives -2, which is on the road.
          best.edgeDistance = std::abs(lateral) - (lateral >= 0 ? s.widthRight : s.widthLeft);
        }
      }
    }
    return best;
  }

  // Under the road and 0.3 m past its edge the ground is sunk so it cannot show through; then
  // comes the level shoulder, then the blend. With a 7 m shoulder, a point 29.5 m out is at (29.5
  // - 7) / 45 = 0.5, halfway between shoulder height and far height.
  float Height(const glm::vec3& p) const {
    Near near = Nearest(p);
    float far = FarHeight(p);
    if (!near.station) return far;
    float y = near.station->position.y;
    if (near.edgeDistance <= 0.3f) return y - kUnderRoad;
    if (near.edgeDistance <= shoulder_) return y - kBesideRoad;
    return y - kBesideRoad + (far - (y - kBesideRoad)) * Smooth((near.edgeDistance - shoulder_) / kBlend);
  }

  // The level strip beside the road must be wider than the ground's samples are apart, so that
  // no slope of the ground reaches over the road's edge between two samples.
  void SetSampleSpacing(float spacing) {
    // A spacing of 4 m keeps the 7 m shoulder (1.6 * 4 = 6.4), while 6 m widens it to 9.6. The
    // reach has to grow with it, or the blend would be cut off.
    shoulder_ = std::max(kShoulder, 1.6f * spacing);
    reach_ = maxWidth_ + shoulder_ + kBlend;
  }

  float maxWidth() const { return maxWidth_; }
  const std::vector<Station>& stations() const { return stations_; }

 private:
  static constexpr float kCell = 16.0f;
  std::pair<int, int> Cell(const glm::vec3& p) const {
    return {static_cast<int>(std::floor(p.x / kCell)), static_cast<int>(std::floor(p.z / kCell))};
  }
  // An average of the road's heights weighted by nearness, so it stays between the lowest and
  // highest of them. The 900 (30 m squared) keeps the weight finite right at a point and stops
  // single points from making peaks.
  float FarHeight(const glm::vec3& p) const {
    float sum = 0, weights = 0;
    for (const glm::vec3& c : coarse_) {
      float d2 = (p.x - c.x) * (p.x - c.x) + (p.z - c.z) * (p.z - c.z);
      float w = 1.0f / ((d2 + 900.0f) * std::sqrt(d2 + 900.0f));
      sum += w * c.y;
      weights += w;
    }
    return weights > 0 ? sum / weights : 0.0f;
  }

  std::vector<Station> stations_;
  std::vector<glm::vec3> coarse_;
  std::vector<std::vector<int>> cells_;  // station indices by cell, row by row from the lowest cell
  std::pair<int, int> lowCell_, highCell_;
  int columns_ = 0;
  float maxWidth_ = 0;
  float reach_ = 0;
  float shoulder_ = kShoulder;
};

std::string RunoffTexture(const std::string& ground) { return ground == "gravel" ? "ground/sand" : "ground/gravel"; }

}  // namespace

void BuildGround(engine::Node& parent, const TrackCentreLine& line, const TrackDescription& track) {
  GroundShape shape(line);
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const Station& s : shape.stations()) {
    lo = glm::min(lo, glm::vec2(s.position.x, s.position.z));
    hi = glm::max(hi, glm::vec2(s.position.x, s.position.z));
  }
  float margin = shape.maxWidth() + 220.0f;
  glm::vec2 centre = (lo + hi) * 0.5f;
  // The terrain is square, so the longer extent sets both sides and the track sits in the middle
  // with the margin around it.
  float side = std::max(hi.x - lo.x, hi.y - lo.y) + 2 * margin;
  glm::vec2 corner = centre - glm::vec2(side * 0.5f);
  // Coarse enough to draw cheaply in software (the level shoulder widens with the spacing).
  int resolution = std::clamp(static_cast<int>(side / 5.0f) + 1, 65, 129);
  // Samples sit on both borders, so there is one gap fewer than samples: a 600 m side gives 121
  // samples 5 m apart. This must be passed on before the first Height call.
  float spacing = side / (resolution - 1);
  shape.SetSampleSpacing(spacing);

  std::vector<float> heights(static_cast<size_t>(resolution) * resolution);
  float low = 1e9f, high = -1e9f;
  for (int z = 0; z < resolution; ++z) {
    for (int x = 0; x < resolution; ++x) {
      float h = shape.Height(glm::vec3(corner.x + x * spacing, 0, corner.y + z * spacing));
      heights[static_cast<size_t>(z) * resolution + x] = h;
      low = std::min(low, h);
      high = std::max(high, h);
    }
  }
  // At least 1, so that flat land does not divide by zero. Heights become fractions of the rise;
  // the node's position at `low` and the terrain's size restore the metres.
  float rise = std::max(high - low, 1.0f);
  for (float& h : heights) h = (h - low) / rise;

  // Gravel (or sand) run-off outside the tighter bends, the track's own ground elsewhere.
  int cells = resolution - 1;
  // Two weights per cell, the track's ground first and the run-off second; exactly one of them is
  // set to 1.
  std::vector<float> mix(static_cast<size_t>(cells) * cells * 2, 0.0f);
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      glm::vec3 p(corner.x + (x + 0.5f) * spacing, 0, corner.y + (z + 0.5f) * spacing);
      // The shorter reach spares a search of the whole blend zone, yet still covers the 20 m strip
      // beside the widest part of the road.
      auto near = shape.Nearest(p, shape.maxWidth() + 20.0f);
      bool runoff = false;
      if (near.station && near.edgeDistance > 1.0f && near.edgeDistance < 20.0f) {
        float k = line.Curvature(near.station->distance);
        bool outside = k != 0 && ((k > 0) == (near.side == kLeft));
        runoff = outside && 1.0f / std::abs(k) < 110.0f;
      }
      size_t cell = (static_cast<size_t>(z) * cells + x) * 2;
      mix[cell + (runoff ? 1 : 0)] = 1.0f;
    }
  }

  engine::SceneObject* ground = trackparts::Group(parent, "Ground");
  trackparts::SetLayer(*ground, "Track");
  ground->node().SetLocalPosition(glm::vec3(corner.x, low, corner.y));
  auto* terrain = ground->AddComponent<engine::Terrain>();
  terrain->size = glm::vec3(side, rise, side);
  terrain->layers = {{engine::Texture::Load("ground/" + track.ground), glm::vec2(8.0f)},
                     {engine::Texture::Load(RunoffTexture(track.ground)), glm::vec2(6.0f)}};
  // The terrain takes its heights first, because the collider call below moves the array away.
  // Both get the same samples and size, so wheels meet the ground that is drawn.
  terrain->SetHeights(resolution, resolution, heights);
  terrain->SetMixMap(cells, cells, 2, std::move(mix));
  ground->AddComponent<engine::TerrainCollider>()->SetHeights(resolution, glm::vec3(side, rise, side),
                                                              std::move(heights));
}

void BuildBarriers(engine::Node& parent, const TrackCentreLine& line) {
  engine::SceneObject* barriers = trackparts::Group(parent, "Barriers");
  auto stations = line.Stations(kStationStep);
  int n = static_cast<int>(stations.size());
  // Uses the same step as the stations above, so that entry i of both lists means the same place.
  auto near = line.SidesNearItself(kStationStep, kSelfClearance);
  auto mesh = std::make_shared<engine::Mesh>("Barriers");
  for (int side : {kLeft, kRight}) {
    std::vector<bool> close(n, false), fast(n, false);
    for (int i = 0; i < n; ++i) {
      close[i] = (near[i] & side) != 0;
      float k = line.Curvature(stations[i].distance);
      if (k == 0) continue;
      float radius = 1.0f / std::abs(k);
      // The outside is the left in a bend to the right, and the right in one to the left.
      bool outside = (k > 0) == (side == kLeft);
      fast[i] = outside && radius >= kFastBendMinRadius && radius <= kFastBendMaxRadius;
    }
    // Where the road passes close to itself the wall stands 3.5 m out, whatever the bend; outside
    // fast bends it stands 9 m out and needs a turn of 20 degrees.
    for (auto [wanted, beyond, turning] : {std::tuple{close, 3.5f, 0.0f}, std::tuple{fast, 9.0f, 20.0f}}) {
      for (const auto& run : Runs(wanted, 6, 8)) {
        // The outside of a bend: the left side of one to the right, and the other way round.
        float away = SignedTurn(stations, run) * (side == kLeft ? 1.0f : -1.0f);
        // A run turning 30 degrees to the right gives 30 on the left side and passes; on the right
        // side it gives -30 and is dropped.
        if (turning > 0 && away < turning) continue;
        std::vector<glm::vec3> wall;
        // The foot is sunk 0.3 m below the level shoulder, so small dips in the ground do not open
        // a gap under the wall.
        for (int i : run) wall.push_back(Edge(stations[i], side, beyond, -kBesideRoad - 0.3f));
        trackparts::AppendWall(*mesh, wall, 1.3f, 0.6f);
      }
    }
  }
  // Without any wall the group stays empty, and no object or collider is made from an empty mesh.
  if (mesh->vertices.empty()) return;
  mesh->RecalculateNormals();
  mesh->Changed();
  engine::SceneObject* walls = trackparts::MeshObject(barriers->node(), "Walls", mesh, "TrackBarrier", glm::vec3(0.0f));
  // In short pieces: a bike riding beside a barrier (or between two) meets only the few
  // metres of it close by, not a box that reaches across the road.
  trackparts::AddMeshCollider(*walls, *mesh).SetWidestPiece(kBarrierPieceLength);
}

}  // namespace moltarra::tracksurface
