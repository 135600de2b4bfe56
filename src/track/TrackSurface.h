#pragma once
#include "track/TrackCentreLine.h"
#include "track/TrackFile.h"

namespace engine {
class Node;
}

namespace moltarra::tracksurface {

// What the wheels ride on and the walls they meet, built below `parent`: the road
// with its edge lines and kerbs ("Road", on the layer "Track"), the ground terrain
// ("Ground", layer "Track") and the barriers ("Barriers", layer "Default").
void BuildRoad(engine::Node& parent, const TrackCentreLine& line);
void BuildGround(engine::Node& parent, const TrackCentreLine& line, const TrackDescription& track);
void BuildBarriers(engine::Node& parent, const TrackCentreLine& line);

// Where a kerb lies: on the inside of bends tighter than this radius, and on the
// outside of those tighter still.
constexpr float kKerbInsideRadius = 160;
constexpr float kKerbOutsideRadius = 70;
// Fast bends get a barrier on their outside: radius from, to (metres).
constexpr float kFastBendMinRadius = 60;
constexpr float kFastBendMaxRadius = 320;
// How close another part of the road may come before a barrier divides them.
constexpr float kSelfClearance = 18;

}  // namespace moltarra::tracksurface
