/*
 * Builds what stands on and beside the road: start line and grid marks, the start gantry,
 * checkpoint gates, and trees, stands and buildings. Each Build function opens a group below the
 * parent, takes stations from the centre line and hangs scaled copies of a few shared shapes on
 * them, mostly in a frame turned to the road. BuildScenery places the listed items first and then
 * the scattered groves, which carry on the same tree count and use the same Clearance. Distances
 * and widths are expected to have passed the checks of the track file.
 */
#include "track/TrackScenery.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "track/TrackParts.h"

namespace moltarra::trackscenery {

namespace {

using Station = TrackCentreLine::Station;
using trackparts::MeshObject;

// A round shape read as a mesh file reads it: with its coarser versions, for the trees far
// off and in the shadow map.
engine::MeshPtr RoundShape(const char* json) {
  std::string unused;
  return engine::Mesh::FromJson(engine::Json::parse(json), unused);
}

// Shapes shared by every copy in one track; sized by their nodes' scale.
struct Shapes {
  // The shapes measure 1 m across and 1 m high, so a node's scale reads as its size in metres: a
  // trunk scaled by (0.5, 2, 0.5) is half a metre thick and 2 m tall.
  engine::MeshPtr box = engine::MeshShapes::Box(glm::vec3(1.0f));
  engine::MeshPtr trunk = RoundShape(R"({"shape": "Cylinder", "radius": 0.5, "height": 1, "segments": 8})");
  engine::MeshPtr crown = RoundShape(R"({"shape": "Sphere", "radius": 0.5, "segments": 10, "rings": 7})");
  engine::MeshPtr pine = RoundShape(R"({"shape": "Cone", "radius": 0.5, "height": 1, "segments": 10})");
};

// Drops the slope from the direction so that gates and marks stand level. A direction that points
// almost straight up has no level part to normalize, hence the fallback to +z.
glm::quat LevelFacing(const Station& s) {
  glm::vec3 level(s.forward.x, 0, s.forward.z);
  return engine::math::LookRotation(glm::length(level) > 1e-4f ? glm::normalize(level) : glm::vec3(0, 0, 1));
}

// The position is the middle of the box, so a block that stands on the ground needs half its
// height as y.
engine::SceneObject* Block(engine::Node& parent, const std::string& name, const Shapes& shapes,
                           const std::string& material, const glm::vec3& position, const glm::vec3& size,
                           const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
  engine::SceneObject* object = MeshObject(parent, name, shapes.box, material, position, rotation);
  object->node().SetLocalScale(size);
  return object;
}

// A point beside the road: `beyond` metres past the edge on one side.
glm::vec3 Beside(const Station& s, TrackDescription::Side side, float beyond) {
  // With 6 m of road on the right, 14 m beyond means 20 m from the centre line.
  return side == TrackDescription::Side::Left ? s.position - s.right * (s.widthLeft + beyond)
                                              : s.position + s.right * (s.widthRight + beyond);
}

// How far a level point lies beyond the nearest road edge (negative on the road).
class Clearance {
 public:
  // Samples the line once and keeps the stations, since the queries below run for each tree and go
  // through all of them.
  explicit Clearance(const TrackCentreLine& line) : stations_(line.Stations(4.0f)) {}
  // Takes the smallest value over all stations, as another part of the track may be nearer than
  // the one the point was placed from. A point 20 m to the right of its nearest station, where the
  // road is 6 m wide, gets 14.
  float Of(const glm::vec3& p) const {
    float best = 1e9f;
    for (const Station& s : stations_) {
      glm::vec2 d(p.x - s.position.x, p.z - s.position.z);
      // The sign of the dot product tells on which side of the line the point lies, and so which
      // width counts.
      float width = glm::dot(glm::vec2(s.right.x, s.right.z), d) >= 0 ? s.widthRight : s.widthLeft;
      best = std::min(best, glm::length(d) - width);
    }
    return best;
  }
  // The road's height nearest to a point (the ground beside it lies about there).
  float HeightNear(const glm::vec3& p) const {
    // Nearest is judged by level distance to the centre line, without regard to the widths.
    float best = 1e18f, y = 0;
    for (const Station& s : stations_) {
      float d = glm::length(glm::vec2(p.x - s.position.x, p.z - s.position.z));
      if (d < best) best = d, y = s.position.y;
    }
    return y;
  }

 private:
  std::vector<Station> stations_;
};

// The tree's node sits at its foot and is not scaled, so the collider's size is in metres. It
// covers the trunk and leaves the crown open. At size 1 the trunk is 2 m tall.
void Tree(engine::Node& parent, int index, const Shapes& shapes, const glm::vec3& at, float size, bool pine) {
  engine::SceneObject* tree = trackparts::Group(parent, "Tree " + std::to_string(index));
  tree->node().SetLocalPosition(at);
  float trunk = 2.0f * size;
  auto* t = MeshObject(tree->node(), "Trunk", shapes.trunk, "SceneryBark", glm::vec3(0, trunk * 0.5f, 0));
  t->node().SetLocalScale(glm::vec3(0.5f * size, trunk, 0.5f * size));
  auto* box = tree->AddComponent<engine::BoxCollider>();
  box->SetSize(glm::vec3(0.6f * size, trunk, 0.6f * size));
  box->SetCenter(glm::vec3(0, trunk * 0.5f, 0));
  if (pine) {
    auto* c = MeshObject(tree->node(), "Crown", shapes.pine, "SceneryPine", glm::vec3(0, trunk * 0.6f, 0));
    c->node().SetLocalScale(glm::vec3(3.2f * size, 6.0f * size, 3.2f * size));
  } else {
    // At size 1 the crown is 3.4 m high around y = 3.4, so it reaches from 1.7 to 5.1 m and hides
    // the top of the trunk.
    auto* c = MeshObject(tree->node(), "Crown", shapes.crown, "SceneryLeaves", glm::vec3(0, trunk + 1.4f * size, 0));
    c->node().SetLocalScale(glm::vec3(4.0f * size, 3.4f * size, 4.0f * size));
  }
}

void Stand(engine::Node& parent, int index, const Shapes& shapes, const Station& s, TrackDescription::Side side,
           float offset, float length) {
  engine::SceneObject* stand = trackparts::Group(parent, "Stand " + std::to_string(index));
  // The middle of the stand's front edge; all the parts lie behind it, towards negative z.
  glm::vec3 front = Beside(s, side, offset);
  stand->node().SetLocalPosition(front);
  // Built facing +x in its own frame, then turned so that it faces the road.
  glm::vec3 toRoad = glm::normalize(glm::vec3(s.position.x - front.x, 0, s.position.z - front.z));
  stand->node().SetLocalRotation(engine::math::LookRotation(toRoad));
  auto& node = stand->node();
  for (int tier = 0; tier < 5; ++tier) {
    // Each tier is a full block down to the ground, 0.8 m higher and 1.6 m further back than the
    // one before. The fifth is 4 m high and ends at z = -8.
    float h = 0.8f * (tier + 1);
    Block(node, "Tier " + std::to_string(tier + 1), shapes, tier % 2 ? "SceneryConcrete" : "SceneryStand",
          glm::vec3(0, h * 0.5f, -1.6f * tier - 0.8f), glm::vec3(length, h, 1.6f));
  }
  Block(node, "Back Wall", shapes, "SceneryConcrete", glm::vec3(0, 3.6f, -8.4f), glm::vec3(length, 7.2f, 0.4f));
  // One metre longer than the stand, which leaves half a metre over at each end, and tilted by 6
  // degrees.
  Block(node, "Roof", shapes, "SceneryRoof", glm::vec3(0, 7.4f, -4.4f), glm::vec3(length + 1, 0.3f, 9.0f),
        glm::quat(glm::vec3(glm::radians(-6.0f), 0, 0)));
  auto* box = stand->AddComponent<engine::BoxCollider>();
  // One box over tiers and back wall: from z = 0 to -8.6, where the wall centred at -8.4 ends. The
  // roof has no collider.
  box->SetSize(glm::vec3(length, 7.2f, 8.6f));
  box->SetCenter(glm::vec3(0, 3.6f, -4.3f));
}

// Placed and turned like a stand, with its front wall at z = 0 and 10 m of depth behind. The
// collider covers the walls but not the roof, which reaches half a metre beyond them all round.
void Building(engine::Node& parent, int index, const Shapes& shapes, const Station& s, TrackDescription::Side side,
              float offset, float length) {
  engine::SceneObject* building = trackparts::Group(parent, "Building " + std::to_string(index));
  glm::vec3 front = Beside(s, side, offset);
  building->node().SetLocalPosition(front);
  glm::vec3 toRoad = glm::normalize(glm::vec3(s.position.x - front.x, 0, s.position.z - front.z));
  building->node().SetLocalRotation(engine::math::LookRotation(toRoad));
  Block(building->node(), "Walls", shapes, "SceneryBrick", glm::vec3(0, 2.5f, -5), glm::vec3(length, 5, 10));
  Block(building->node(), "Roof", shapes, "SceneryRoof", glm::vec3(0, 5.2f, -5), glm::vec3(length + 1, 0.4f, 11));
  auto* box = building->AddComponent<engine::BoxCollider>();
  box->SetSize(glm::vec3(length, 5, 10));
  box->SetCenter(glm::vec3(0, 2.5f, -5));
}

// Splits Both into two sides, so an item set to both is built twice and each copy gets its own
// number.
std::vector<TrackDescription::Side> Sides(TrackDescription::Side side) {
  if (side == TrackDescription::Side::Both) return {TrackDescription::Side::Left, TrackDescription::Side::Right};
  return {side};
}

// Groves over the open ground, from a generator seeded by the track's name so that
// every build of a track looks the same (and the race's own random draws stay untouched).
void Groves(engine::Node& parent, const TrackCentreLine& line, const Clearance& clearance, const Shapes& shapes,
            const std::string& name, int& count) {
  // The look of a track hangs on the order of the draws: adding, removing or moving one changes
  // all that follow.
  std::seed_seq seed(name.begin(), name.end());
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto stations = line.Stations(50.0f);
  // One grove for each 140 m of lap, within limits: 1400 m gives 10, 500 m is raised to 6, and
  // from 5600 m on it stays at 40.
  int groves = std::clamp(static_cast<int>(line.length() / 140.0f), 6, 40);
  for (int g = 0; g < groves; ++g) {
    // The modulo keeps the index in range should the product round up to the number of stations.
    const Station& s = stations[static_cast<size_t>(unit(random) * stations.size()) % stations.size()];
    auto side = unit(random) < 0.5f ? TrackDescription::Side::Left : TrackDescription::Side::Right;
    glm::vec3 centre = Beside(s, side, 40.0f + unit(random) * 90.0f);
    int trees = 5 + static_cast<int>(unit(random) * 8);
    bool pines = unit(random) < 0.4f;
    for (int t = 0; t < trees; ++t) {
      // The square root spreads the trees evenly over a disc of 22 m radius; a plain draw would
      // crowd them at its middle.
      float angle = unit(random) * 6.2832f, radius = std::sqrt(unit(random)) * 22.0f;
      glm::vec3 at = centre + glm::vec3(std::cos(angle) * radius, 0, std::sin(angle) * radius);
      // A grove's centre may lie just 40 m from the edge, so trees on its near side can fall short
      // of 28 m, and so can those close to another stretch. A dropped tree is not replaced, and
      // its size is not drawn either, which shifts the later draws.
      if (clearance.Of(at) < 28.0f) continue;
      at.y = clearance.HeightNear(at) - 0.5f;
      Tree(parent, ++count, shapes, at, 0.8f + unit(random) * 0.6f, pines);
    }
  }
}

}  // namespace

// From the start line back to the last slot: 6 + 6 * 7 = 48 m with the default grid.
float GridLength(const TrackDescription& track) { return track.gridFront + track.gridSpacing * (track.gridSlots - 1); }

// Slots count from 1 and lie behind the start line, hence the negative distance. Odd slots go left
// and even ones right, by 0.4 of the narrower side so that both columns stay on the road. With the
// default grid, slot 3 is 18 m back on the left; with sides of 6 and 5 m it is 2 m off the line.
Station GridSlot(const TrackCentreLine& line, const TrackDescription& track, int slot) {
  Station s = line.At(-(track.gridFront + track.gridSpacing * (slot - 1)));
  float across = std::min(s.widthLeft, s.widthRight) * 0.4f;
  s.position += s.right * (slot % 2 == 1 ? -across : across);
  return s;
}

void BuildMarkings(engine::Node& parent, const TrackCentreLine& line, const TrackDescription& track) {
  Shapes shapes;
  engine::SceneObject* markings = trackparts::Group(parent, "Markings");
  Station start = line.At(0);
  engine::SceneObject* chequers = trackparts::Group(markings->node(), "Start Line");
  chequers->node().SetLocalPosition(start.position);
  chequers->node().SetLocalRotation(LevelFacing(start));
  float width = start.widthLeft + start.widthRight;
  // Rounds the width down to whole columns and then stretches the squares to fill it: 12.7 m gives
  // 12 columns of about 1.06 m.
  int columns = std::max(2, static_cast<int>(width));
  float square = width / columns;
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < 2; ++r) {
      // Counted from the left edge and not from the middle, because the two sides may differ in
      // width. The two rows lie before and behind the line.
      float x = -start.widthLeft + square * (c + 0.5f);
      // A thickness of 0.02 at a height of 0.015 puts the paint between 5 and 25 mm above the
      // line, clear of the road surface so that the two do not flicker.
      Block(chequers->node(), "Square " + std::to_string(c) + std::to_string(r), shapes,
            (c + r) % 2 ? "TrackChecker" : "TrackPaint", glm::vec3(x, 0.015f, (r - 0.5f) * square),
            glm::vec3(square, 0.02f, square))
          ->GetComponent<engine::MeshRenderer>()
          ->castShadows = false;
    }
  }
  for (int slot = 1; slot <= track.gridSlots; ++slot) {
    Station s = GridSlot(line, track, slot);
    // The bar lies across the road 1.4 m ahead of the slot's point, towards the start line.
    Block(markings->node(), "Grid Mark " + std::to_string(slot), shapes, "TrackPaint",
          s.position + s.forward * 1.4f + glm::vec3(0, 0.015f, 0), glm::vec3(2.2f, 0.02f, 0.25f), LevelFacing(s))
        ->GetComponent<engine::MeshRenderer>()
        ->castShadows = false;
  }
}

void BuildGantry(engine::Node& parent, const TrackCentreLine& line) {
  Shapes shapes;
  Station s = line.At(0);
  engine::SceneObject* gantry = trackparts::Group(parent, "Start Gantry");
  gantry->node().SetLocalPosition(s.position);
  gantry->node().SetLocalRotation(LevelFacing(s));
  // Local x of the posts, 2 m outside the road. Sides of 6 and 5 m give -8 and 7, a span of 15 and
  // a middle at -0.5, which is why beam and banner are not centred on 0.
  float left = -(s.widthLeft + 2.0f), right = s.widthRight + 2.0f;
  for (auto [name, x] : {std::pair{"Post Left", left}, std::pair{"Post Right", right}}) {
    auto* post = Block(gantry->node(), name, shapes, "TrackSteel", glm::vec3(x, 3.75f, 0), glm::vec3(0.6f, 7.5f, 0.6f));
    auto* box = post->AddComponent<engine::BoxCollider>();
    // The post's node carries its size as scale, so the collider is a unit box; the trees and
    // stands have theirs on unscaled groups and give metres.
    box->SetSize(glm::vec3(1.0f));
  }
  float span = right - left;
  // The extra 0.6 m brings the beam's ends level with the outer faces of the posts, and its top at
  // 7.5 m level with theirs. The banner below hangs between 5.4 and 6.8 m.
  Block(gantry->node(), "Beam", shapes, "TrackSteel", glm::vec3((left + right) * 0.5f, 7.2f, 0),
        glm::vec3(span + 0.6f, 0.6f, 0.6f));
  Block(gantry->node(), "Banner", shapes, "TrackFinishBanner", glm::vec3((left + right) * 0.5f, 6.1f, 0),
        glm::vec3(span - 1.0f, 1.4f, 0.2f));
}

// Gates are numbered in the file's order across both types, so a speed trap listed second is
// "Speed Trap Gate 2". Unlike the gantry's, these posts have no collider.
void BuildGates(engine::Node& parent, const TrackCentreLine& line, const TrackDescription& track) {
  Shapes shapes;
  engine::SceneObject* gates = trackparts::Group(parent, "Checkpoint Gates");
  for (size_t i = 0; i < track.checkpoints.size(); ++i) {
    const auto& marker = track.checkpoints[i];
    bool trap = marker.type == Checkpoint::CheckpointType::Speedtrap;
    Station s = line.At(marker.distance);
    engine::SceneObject* gate = trackparts::Group(
        gates->node(), std::string(trap ? "Speed Trap Gate " : "Checkpoint Gate ") + std::to_string(i + 1));
    gate->node().SetLocalPosition(s.position);
    gate->node().SetLocalRotation(LevelFacing(s));
    float left = -(s.widthLeft + 1.5f), right = s.widthRight + 1.5f;
    Block(gate->node(), "Post Left", shapes, "TrackPaint", glm::vec3(left, 2.5f, 0), glm::vec3(0.35f, 5.0f, 0.35f));
    Block(gate->node(), "Post Right", shapes, "TrackPaint", glm::vec3(right, 2.5f, 0), glm::vec3(0.35f, 5.0f, 0.35f));
    Block(gate->node(), "Banner", shapes, trap ? "TrackSpeedTrapBanner" : "TrackCheckpointBanner",
          glm::vec3((left + right) * 0.5f, 4.6f, 0), glm::vec3(right - left, 0.9f, 0.15f));
  }
}

// Tree, stand and building numbers run through all items and sides, so names within a kind do not
// repeat.
void BuildScenery(engine::Node& parent, const TrackCentreLine& line, const TrackDescription& track) {
  Shapes shapes;
  Clearance clearance(line);
  engine::SceneObject* scenery = trackparts::Group(parent, "Scenery");
  int trees = 0, stands = 0, buildings = 0;
  for (const auto& item : track.scenery) {
    for (auto side : Sides(item.side)) {
      if (item.kind == "trees") {
        // Without a stretch, half a spacing serves as the end, which lets the loop run once: from
        // 100 at a spacing of 20 it stops at 110, before 120.
        float to = item.to > item.from ? item.to : item.from + item.spacing * 0.5f;
        for (float d = item.from; d <= to; d += item.spacing) {
          Station s = line.At(d);
          glm::vec3 at = Beside(s, side, item.offset);
          // A tree set 14 m out needs 6 m of clearance, one set 3 m out needs 3 m.
          if (clearance.Of(at) < std::min(item.offset, 6.0f)) continue;  // another part of the road is there
          at.y = s.position.y - 0.3f;
          // Size and kind follow from the distance by sine and cosine instead of a random draw, so
          // they repeat at each build and match on both sides. Sizes range from 0.65 to 1.15.
          Tree(scenery->node(), ++trees, shapes, at, 0.9f + 0.25f * std::sin(d * 0.37f), std::cos(d * 0.11f) > 0.5f);
        }
      } else if (item.kind == "stand") {
        // Stands and buildings use "from" alone and are placed without a clearance test.
        Stand(scenery->node(), ++stands, shapes, line.At(item.from), side, item.offset, item.length);
      } else {
        Building(scenery->node(), ++buildings, shapes, line.At(item.from), side, item.offset, item.length);
      }
    }
  }
  // Comes last and goes on from the tree count reached above.
  if (track.autoTrees) Groves(scenery->node(), line, clearance, shapes, track.name, trees);
}

}  // namespace moltarra::trackscenery
