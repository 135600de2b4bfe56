#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "track/Checkpoint.h"

namespace moltarra {

// What a track file (assets/tracks/NAME.json) describes, read and checked. The format
// is written down for track makers in docs/tracks.md.
struct TrackDescription {
  // One point of the closed centre line, in driving order: metres, with the road's
  // width to the left and to the right of the line there.
  struct Point {
    glm::vec3 position{0.0f};
    float left = 0;
    float right = 0;
  };
  struct Marker {
    float distance = 0;  // metres along the centre line from the start line
    Checkpoint::CheckpointType type = Checkpoint::CheckpointType::Speedtrap;
    float timeToAdd = 10;
  };
  enum class Side { Left, Right, Both };
  struct Scenery {
    std::string kind;  // "trees", "stand", "building"
    Side side = Side::Both;
    float from = 0;  // trees: the stretch they line; stands and buildings: where they stand
    float to = 0;
    float spacing = 20;
    float offset = 12;  // metres beyond the road's edge
    float length = 40;  // stands and buildings, along the road
  };

  std::string name;
  std::vector<Point> points;
  std::vector<Marker> checkpoints;
  std::string ground = "grass";
  std::vector<Scenery> scenery;
  int gridSlots = 8;
  float gridSpacing = 6;     // metres between one slot and the next along the line
  float gridFront = 6;       // metres from the start line back to the first slot
  float timeTrialRunUp = 0;  // 0: just behind the grid
  bool autoTrees = true;     // scatter trees over the open ground
};

// The ground kinds a file may name, with the texture each one shows.
const std::vector<std::string>& TrackGroundKinds();

// Reads and checks track files. A fault gives one line naming the file and what is
// wrong, and no description.
class TrackFile {
 public:
  struct Result {
    std::optional<TrackDescription> track;
    std::string fault;  // "FILE: what is wrong" when refused
  };
  static Result Read(const std::filesystem::path& file);
  static Result Parse(const std::string& text, const std::string& label);
  // A track name ("Harbour") becomes assets/tracks/Harbour.json; a path with a
  // folder or an extension is taken as it is.
  static std::filesystem::path Resolve(const std::string& nameOrPath);
};

}  // namespace moltarra
