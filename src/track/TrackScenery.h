#pragma once
#include "track/TrackCentreLine.h"
#include "track/TrackFile.h"

namespace engine {
class Node;
}

namespace moltarra::trackscenery {

// What makes the place readable, built below `parent`: the start line's chequers and
// the grid marks, the start gantry, a gate over each checkpoint, and the trees,
// stands and buildings the file asks for (plus groves over the open ground).
void BuildMarkings(engine::Node& parent, const TrackCentreLine& line, const TrackDescription& track);
void BuildGantry(engine::Node& parent, const TrackCentreLine& line);
void BuildGates(engine::Node& parent, const TrackCentreLine& line, const TrackDescription& track);
void BuildScenery(engine::Node& parent, const TrackCentreLine& line, const TrackDescription& track);

// Where grid slot `slot` (1-based) stands: staggered left and right behind the line.
TrackCentreLine::Station GridSlot(const TrackCentreLine& line, const TrackDescription& track, int slot);
float GridLength(const TrackDescription& track);

}  // namespace moltarra::trackscenery
