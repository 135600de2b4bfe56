/*
 * Turns the JSON text of a track file into a checked TrackDescription, or into one line saying why
 * it is refused. Parse is the centre: ReadDescription first reads the keys and checks each value
 * on its own, then CheckShape builds the centre line and tests what depends on the whole lap. The
 * helpers report trouble by throwing Fault, which Parse catches and turns into the result's text,
 * so reading stops at the first fault found. Cheap checks come before costly ones, and the shape
 * checks rely on the ranges that reading has already enforced.
 */
#include "track/TrackFile.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/resources/AssetPaths.h"
#include "platform/resources/JsonText.h"
#include "track/TrackCentreLine.h"

namespace moltarra {

namespace {

using Json = nlohmann::json;

// What a track may be: room enough for any real circuit, and small enough that checking
// the line against itself (every stretch against every other) stays quick.
constexpr size_t kMostPoints = 5000;
// Tested on x and z separately, so the allowed area is a square and not a circle.
constexpr float kFarthest = 20000;    // metres from the origin, across
constexpr float kHighest = 2000;      // metres up or down
constexpr float kWidest = 50;         // metres of road on one side of the line
constexpr float kLongestLap = 30000;  // metres, through the points
constexpr size_t kMostCheckpoints = 100;
constexpr size_t kMostSceneryItems = 200;
constexpr int kMostTrees = 10000;
constexpr float kFarthestScenery = 1000;  // metres beside the road, or along it for a stand

// A refusal: the place in the file and what is wrong there.
struct Fault {
  // Holds no file name; Parse puts the label in front when it catches the fault.
  std::string text;
};

// Rounds to whole metres for messages: fixed notation with precision 0 writes 1234.6 as "1235 m".
std::string Metres(float value) {
  std::ostringstream out;
  out.precision(0);
  out << std::fixed << value << " m";
  return out.str();
}

// Refuses keys outside the list, so that a misspelt optional key gives a message instead of
// silently leaving the default in force. The place is put in front of the message as it stands, so
// it must bring its own colon and space.
void OnlyKeys(const Json& object, const std::string& place, std::initializer_list<const char*> keys) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* key : keys) known = known || it.key() == key;
    if (!known) throw Fault{place + "unknown key \"" + it.key() + "\""};
  }
}

// Reads a JSON number as a float. The text in `what` names the value and starts each message.
float Number(const Json& value, const std::string& what) {
  if (!value.is_number()) throw Fault{what + " must be a number"};
  double v = value.get<double>();
  if (!std::isfinite(v)) throw Fault{what + " must be a finite number"};
  // Tested while the value is still a double: 1e39 is finite there but does not fit a float, and
  // converting it unchecked would be undefined.
  if (std::abs(v) > std::numeric_limits<float>::max()) throw Fault{what + " is out of range"};
  return static_cast<float>(v);
}

// The fallback applies when the key is absent. A key that is present with null or a text is
// refused by Number, and the fallback itself is not checked.
float NumberOr(const Json& object, const char* key, float fallback, const std::string& place) {
  auto it = object.find(key);
  return it == object.end() ? fallback : Number(*it, place + "\"" + key + "\"");
}

std::string StringOr(const Json& object, const char* key, const std::string& fallback, const std::string& place) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_string()) throw Fault{place + "\"" + key + "\" must be a text"};
  return it->get<std::string>();
}

// Null means the key is absent, which each caller handles in its own way; a value of another type
// throws. The pointer leads into the given object, so it holds just as long as that object does.
const Json* ArrayOrNull(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  if (!it->is_array()) throw Fault{std::string("\"") + key + "\" must be an array"};
  return &*it;
}

// Writing the test as !(width > 0) refuses 0, negative values and NaN alike. The found value is
// printed with decimals, because Metres would round -0.3 to zero.
void PositiveWidth(float width, const std::string& what) {
  if (!(width > 0)) throw Fault{what + " must be above 0 (found " + std::to_string(width) + ")"};
  if (width > kWidest)
    throw Fault{what + " is " + Metres(width) + "; a side of the road is at most " + Metres(kWidest)};
}

// A point at x = 20000, z = 20000 still passes although it is some 28 km from the origin, since
// each axis has its own limit.
void WithinReach(const glm::vec3& position, const std::string& place) {
  if (std::abs(position.x) > kFarthest || std::abs(position.z) > kFarthest) {
    throw Fault{place + " lies more than " + Metres(kFarthest) + " from the origin"};
  }
  if (std::abs(position.y) > kHighest) throw Fault{place + " lies more than " + Metres(kHighest) + " up or down"};
}

// Each side is optional by itself: a missing default matters only once a point gives no width for
// that side.
struct Widths {
  std::optional<float> left;
  std::optional<float> right;
};

// Defaults are checked here as well as in ReadPoint, so a bad one is refused under its own name
// even if no point uses it.
Widths ReadDefaultWidth(const Json& root) {
  Widths widths;
  auto it = root.find("width");
  if (it == root.end()) return widths;
  if (!it->is_object()) throw Fault{"\"width\" must be an object with \"left\" and \"right\""};
  OnlyKeys(*it, "width: ", {"left", "right"});
  if (it->contains("left")) widths.left = Number((*it)["left"], "width: \"left\"");
  if (it->contains("right")) widths.right = Number((*it)["right"], "width: \"right\"");
  if (widths.left) PositiveWidth(*widths.left, "width: \"left\"");
  if (widths.right) PositiveWidth(*widths.right, "width: \"right\"");
  return widths;
}

// A point is [x, z, left, right], [x, z, left, right, y], [x, z] (default widths) or
// {"x", "z", "y", "left", "right"}.
TrackDescription::Point ReadPoint(const Json& value, size_t index, const Widths& widths) {
  std::string place = "points[" + std::to_string(index) + "]";
  TrackDescription::Point point;
  // The file's defaults are the starting values and the point's own widths replace them. Whether
  // both sides are known is asked after either form has been read.
  std::optional<float> left = widths.left, right = widths.right;
  if (value.is_array()) {
    size_t n = value.size();
    // Three numbers are refused, as the third could not be told apart as a width or a height. The
    // height comes last, so in array form it needs both widths before it.
    if (n != 2 && n != 4 && n != 5) throw Fault{place + " must hold [x, z, left, right] or [x, z, left, right, y]"};
    point.position.x = Number(value[0], place + " x");
    point.position.z = Number(value[1], place + " z");
    if (n >= 4) {
      left = Number(value[2], place + " left width");
      right = Number(value[3], place + " right width");
    }
    if (n == 5) point.position.y = Number(value[4], place + " y");
  } else if (value.is_object()) {
    OnlyKeys(value, place + ": ", {"x", "y", "z", "left", "right"});
    if (!value.contains("x") || !value.contains("z")) throw Fault{place + " needs \"x\" and \"z\""};
    point.position.x = Number(value["x"], place + " \"x\"");
    point.position.z = Number(value["z"], place + " \"z\"");
    // In both forms a point without a height lies at y = 0.
    point.position.y = NumberOr(value, "y", 0, place + " ");
    if (value.contains("left")) left = Number(value["left"], place + " \"left\"");
    if (value.contains("right")) right = Number(value["right"], place + " \"right\"");
  } else {
    throw Fault{place + " must be an array or an object"};
  }
  // An object may give one side and inherit the other: with a default right of 5, {"x": 0, "z": 0,
  // "left": 7} becomes 7 and 5.
  if (!left) throw Fault{place + " has no left width and the file gives no \"width\""};
  if (!right) throw Fault{place + " has no right width and the file gives no \"width\""};
  PositiveWidth(*left, place + " left width");
  PositiveWidth(*right, place + " right width");
  WithinReach(point.position, place);
  point.left = *left;
  point.right = *right;
  return point;
}

// Both spellings of the speed trap are accepted; apart from that, upper and lower case must match.
Checkpoint::CheckpointType ReadMarkerType(const std::string& text, const std::string& place) {
  if (text == "Speedtrap" || text == "SpeedTrap") return Checkpoint::CheckpointType::Speedtrap;
  if (text == "TimeCheckpoint") return Checkpoint::CheckpointType::TimeCheckpoint;
  throw Fault{place + "\"type\" must be \"SpeedTrap\" or \"TimeCheckpoint\" (found \"" + text + "\")"};
}

// The distance is not held against the lap here, because the lap's length is unknown until
// CheckShape has built the line.
TrackDescription::Marker ReadMarker(const Json& value, size_t index) {
  std::string place = "checkpoints[" + std::to_string(index) + "]: ";
  if (!value.is_object()) throw Fault{place + "must be an object"};
  OnlyKeys(value, place, {"distance", "type", "timeToAdd"});
  if (!value.contains("distance")) throw Fault{place + "needs a \"distance\""};
  TrackDescription::Marker marker;
  marker.distance = Number(value["distance"], place + "\"distance\"");
  // A marker without a type is a time checkpoint, which differs from the default inside the Marker
  // struct.
  marker.type = ReadMarkerType(StringOr(value, "type", "TimeCheckpoint", place), place);
  marker.timeToAdd = NumberOr(value, "timeToAdd", 10, place);
  return marker;
}

TrackDescription::Side ReadSide(const std::string& text, const std::string& place) {
  if (text == "left") return TrackDescription::Side::Left;
  if (text == "right") return TrackDescription::Side::Right;
  if (text == "both") return TrackDescription::Side::Both;
  throw Fault{place + "\"side\" must be \"left\", \"right\" or \"both\" (found \"" + text + "\")"};
}

// Reads one item with the same set of keys for all three kinds. A "spacing" on a stand is
// therefore accepted and checked, although only trees use it. How far "from" and "to" may reach is
// left to CheckScenery, which knows the lap.
TrackDescription::Scenery ReadScenery(const Json& value, size_t index) {
  std::string place = "scenery[" + std::to_string(index) + "]: ";
  if (!value.is_object()) throw Fault{place + "must be an object"};
  OnlyKeys(value, place, {"kind", "side", "from", "to", "at", "spacing", "offset", "length"});
  TrackDescription::Scenery item;
  item.kind = StringOr(value, "kind", "", place);
  if (item.kind != "trees" && item.kind != "stand" && item.kind != "building") {
    throw Fault{place + "\"kind\" must be \"trees\", \"stand\" or \"building\" (found \"" + item.kind + "\")"};
  }
  // The fallback depends on the kind: trees line both sides, while a stand or a building goes on
  // the left.
  item.side = ReadSide(StringOr(value, "side", item.kind == "trees" ? "both" : "left", place), place);
  // "at" is another name for "from", which wins when both are given. "at" is read in either case,
  // so a wrong type there is refused even beside a good "from".
  item.from = NumberOr(value, "from", NumberOr(value, "at", 0, place), place);
  // Without "to" the stretch has no length, which gives one tree on each chosen side.
  item.to = NumberOr(value, "to", item.from, place);
  item.spacing = NumberOr(value, "spacing", 20, place);
  // These fallbacks, 14 m for trees and 10 m for the rest, replace the struct's own 12.
  item.offset = NumberOr(value, "offset", item.kind == "trees" ? 14 : 10, place);
  item.length = NumberOr(value, "length", 40, place);
  // The lower limit keeps the division in CheckScenery sound and makes the tree loop in
  // BuildScenery move forward at each step.
  if (!(item.spacing >= 2)) throw Fault{place + "\"spacing\" must be at least 2 m"};
  if (!(item.length > 0)) throw Fault{place + "\"length\" must be above 0"};
  if (item.offset < 0) throw Fault{place + "\"offset\" must not be negative"};
  if (item.offset > kFarthestScenery || item.length > kFarthestScenery) {
    throw Fault{place + "\"offset\" and \"length\" are at most " + Metres(kFarthestScenery)};
  }
  return item;
}

// Without a "grid" the struct's values stay: 8 slots, 6 m apart, the first 6 m behind the line. A
// key missing inside "grid" keeps its value in the same way, and those values pass the ranges
// below.
void ReadGrid(const Json& root, TrackDescription& track) {
  auto it = root.find("grid");
  if (it == root.end()) return;
  if (!it->is_object()) throw Fault{"\"grid\" must be an object"};
  OnlyKeys(*it, "grid: ", {"slots", "spacing", "front"});
  if (auto slots = it->find("slots"); slots != it->end()) {
    std::string error;
    // The JSON library keeps 12.0 as a floating number, so it is refused here while 12 goes on to
    // ReadInt.
    if (!slots->is_number_integer()) throw Fault{"grid: \"slots\" must be a whole number"};
    if (!engine::JsonText::ReadInt(*slots, track.gridSlots, error)) throw Fault{"grid: \"slots\": " + error};
  }
  track.gridSpacing = NumberOr(*it, "spacing", track.gridSpacing, "grid: ");
  track.gridFront = NumberOr(*it, "front", track.gridFront, "grid: ");
  if (track.gridSlots < 8 || track.gridSlots > 40) throw Fault{"grid: \"slots\" must be from 8 to 40"};
  if (!(track.gridSpacing >= 3)) throw Fault{"grid: \"spacing\" must be at least 3 m"};
  if (!(track.gridFront >= 2)) throw Fault{"grid: \"front\" must be at least 2 m"};
}

// Reads the whole object in the order that its parts need each other. The stem serves as the
// track's name when the file gives none.
TrackDescription ReadDescription(const Json& root, const std::string& stem) {
  if (!root.is_object()) throw Fault{"a track file holds one JSON object"};
  // "$schema" and "about" are let through but not read, which leaves room for an editor hint and a
  // note.
  OnlyKeys(root, "",
           {"name", "width", "points", "ground", "checkpoints", "grid", "timeTrialRunUp", "scenery", "autoTrees",
            "$schema", "about"});
  TrackDescription track;
  track.name = StringOr(root, "name", stem, "");
  // Must come before the points, since ReadPoint fills missing widths from it.
  Widths widths = ReadDefaultWidth(root);
  const Json* points = ArrayOrNull(root, "points");
  if (!points) throw Fault{"no \"points\": the centre line is missing"};
  // The counts are tested before the elements are read, here and for the lists below, so an
  // oversized list is refused at once.
  if (points->size() < 4) {
    throw Fault{"the centre line needs at least 4 points (found " + std::to_string(points->size()) + ")"};
  }
  if (points->size() > kMostPoints) {
    throw Fault{"the centre line has " + std::to_string(points->size()) + " points; at most " +
                std::to_string(kMostPoints)};
  }
  for (size_t i = 0; i < points->size(); ++i) track.points.push_back(ReadPoint((*points)[i], i, widths));
  track.ground = StringOr(root, "ground", track.ground, "");
  const auto& kinds = TrackGroundKinds();
  // The message spells out the kinds by hand: a new kind in TrackGroundKinds needs its name added
  // here too.
  if (std::find(kinds.begin(), kinds.end(), track.ground) == kinds.end()) {
    throw Fault{"\"ground\" must be one of grass, gravel, sand, dirt, snow (found \"" + track.ground + "\")"};
  }
  if (const Json* markers = ArrayOrNull(root, "checkpoints")) {
    if (markers->size() > kMostCheckpoints) {
      throw Fault{"there are " + std::to_string(markers->size()) + " checkpoints; at most " +
                  std::to_string(kMostCheckpoints)};
    }
    for (size_t i = 0; i < markers->size(); ++i) track.checkpoints.push_back(ReadMarker((*markers)[i], i));
  }
  if (const Json* scenery = ArrayOrNull(root, "scenery")) {
    if (scenery->size() > kMostSceneryItems) {
      throw Fault{"there are " + std::to_string(scenery->size()) + " scenery items; at most " +
                  std::to_string(kMostSceneryItems)};
    }
    for (size_t i = 0; i < scenery->size(); ++i) track.scenery.push_back(ReadScenery((*scenery)[i], i));
  }
  ReadGrid(root, track);
  track.timeTrialRunUp = NumberOr(root, "timeTrialRunUp", 0, "");
  if (track.timeTrialRunUp < 0) throw Fault{"\"timeTrialRunUp\" must not be negative"};
  if (auto it = root.find("autoTrees"); it != root.end()) {
    if (!it->is_boolean()) throw Fault{"\"autoTrees\" must be true or false"};
    track.autoTrees = it->get<bool>();
  }
  return track;
}

// Compares each point with the next one, the last with the first: of 4 points, number 3 is held
// against number 0. A file that repeats its first point at the end to close the loop is therefore
// refused. Points that are not neighbours are not compared.
void CheckPointsApart(const TrackDescription& track) {
  size_t n = track.points.size();
  for (size_t i = 0; i < n; ++i) {
    const glm::vec3& a = track.points[i].position;
    const glm::vec3& b = track.points[(i + 1) % n].position;
    if (glm::distance(a, b) < 0.5f) {
      throw Fault{"points[" + std::to_string(i) + "] and points[" + std::to_string((i + 1) % n) +
                  "] are less than half a metre apart"};
    }
  }
}

// Measured through the points before the smooth line is made, so that a far-flung
// line is refused before anything is built along it.
void CheckPolygonLength(const TrackDescription& track) {
  // Summed as a double so that thousands of small additions do not gather rounding error.
  double length = 0;
  size_t n = track.points.size();
  for (size_t i = 0; i < n; ++i) length += glm::distance(track.points[i].position, track.points[(i + 1) % n].position);
  if (length > kLongestLap) {
    throw Fault{"the centre line is " + Metres(static_cast<float>(length)) + " long; a lap is at most " +
                Metres(kLongestLap)};
  }
}

// Stands and buildings stand at one distance; trees line a stretch, one every spacing.
void CheckScenery(const TrackDescription& track, float lap) {
  // Counts the trees that the listed items ask for, over all items together. It is an upper limit,
  // as BuildScenery drops trees that would stand too near the road, and the scattered autoTrees
  // are not part of it.
  int trees = 0;
  for (size_t i = 0; i < track.scenery.size(); ++i) {
    const auto& item = track.scenery[i];
    // Negative distances are allowed and mean the stretch before the start line, up to one lap
    // back.
    if (std::abs(item.from) > lap || std::abs(item.to) > lap) {
      throw Fault{"scenery[" + std::to_string(i) + "] reaches past one lap (" + Metres(lap) + ") from the start line"};
    }
    if (item.kind != "trees") continue;
    int sides = item.side == TrackDescription::Side::Both ? 2 : 1;
    // Matches the loop in BuildScenery, both ends included: from 0 to 100 at a spacing of 20 gives
    // 1 + 5 = 6 trees a side, 12 on both. A "to" before "from" counts as no length, so one tree.
    // Change the two together.
    trees += sides * (1 + static_cast<int>(std::max(0.0f, item.to - item.from) / item.spacing));
    if (trees > kMostTrees) {
      throw Fault{"scenery[" + std::to_string(i) + "] brings the trees to more than " + std::to_string(kMostTrees)};
    }
  }
}

// What only the whole line shows: crossings, folds, overlaps, markers off the lap,
// a grid that does not fit.
void CheckShape(const TrackDescription& track) {
  // These two work on the bare points and must pass before the line is built through them.
  CheckPointsApart(track);
  CheckPolygonLength(track);
  TrackCentreLine line(track.points);
  // The smooth line's length, which can differ from the sum through the points. Markers, scenery
  // and the grid are all measured against this one.
  float lap = line.length();
  // The lower limit is tested before the searches below, and in this form the test would refuse
  // NaN too.
  if (!(lap >= 100.0f)) throw Fault{"the lap is " + Metres(lap) + " long; a track needs at least 100 m"};
  if (auto crossing = line.FirstCrossing()) {
    throw Fault{"the centre line crosses itself at " + Metres(crossing->first) + " and " + Metres(crossing->second)};
  }
  if (auto fold = line.FirstFold()) {
    throw Fault{"the bend at " + Metres(*fold) + " is tighter than the road is wide on its inner side"};
  }
  if (auto overlap = line.FirstOverlap()) {
    throw Fault{"the road runs over itself at " + Metres(overlap->first) + " and " + Metres(overlap->second)};
  }
  for (size_t i = 0; i < track.checkpoints.size(); ++i) {
    float d = track.checkpoints[i].distance;
    // The lap's own length is excluded because it is the start line again: on a 1200 m lap, 0 is
    // allowed and 1200 is not.
    if (d < 0 || d >= lap) {
      throw Fault{"checkpoints[" + std::to_string(i) + "] at " + Metres(d) + " is past the end of the " + Metres(lap) +
                  " lap"};
    }
  }
  CheckScenery(track, lap);
  // The grid reaches back from the start line to the last slot, with the run-up behind it. The
  // defaults give 6 + 6 * 7 = 48 m, so such a track needs a lap of 144 m although 100 m passes the
  // test above. The first two terms are the same sum as GridLength in TrackScenery.cpp.
  float grid = track.gridFront + track.gridSpacing * (track.gridSlots - 1) + track.timeTrialRunUp;
  if (grid > lap / 3)
    throw Fault{"the grid and the time-trial run-up (" + Metres(grid) + ") take more than a third of the lap"};
}

// Nullopt means that the file could not be opened. An empty file gives an empty text instead,
// which is left for the JSON parser to judge. Binary mode keeps the bytes as they are on disk.
std::optional<std::string> ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

// Built at the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<std::string>& TrackGroundKinds() {
  static const std::vector<std::string> kinds = {"grass", "gravel", "sand", "dirt", "snow"};
  return kinds;
}

// The label does two jobs: it starts each fault line, and its stem is the fallback name, so
// "tracks/Harbour.json" yields "Harbour".
TrackFile::Result TrackFile::Parse(const std::string& text, const std::string& label) {
  Result result;
  std::string error;
  std::optional<Json> root = engine::JsonText::Parse(text, error);
  if (!root) {
    result.fault = label + ": not JSON: " + error;
    return result;
  }
  try {
    TrackDescription track = ReadDescription(*root, std::filesystem::path(label).stem().string());
    CheckShape(track);
    // Set after both stages have passed, so a description in the result has been through all the
    // checks.
    result.track = std::move(track);
  } catch (const Fault& fault) {
    result.fault = label + ": " + fault.text;
  } catch (const Json::exception& e) {
    // Errors that the JSON library throws itself while values are read end up in the same one-line
    // form.
    result.fault = label + ": " + e.what();
  }
  return result;
}

// The full path becomes the label for Parse. Any failure to open the file gives the same message.
TrackFile::Result TrackFile::Read(const std::filesystem::path& file) {
  auto text = ReadText(file);
  if (!text) return {std::nullopt, file.string() + ": track file not found"};
  return Parse(*text, file.string());
}

// A dot in the name is enough to count as an extension: "Harbour.json" and "Ring.2" are both taken
// as paths, while "Harbour" is looked up among the assets.
std::filesystem::path TrackFile::Resolve(const std::string& nameOrPath) {
  std::filesystem::path path(nameOrPath);
  if (path.has_extension() || path.has_parent_path()) return path;
  return engine::AssetPaths::Resolve("tracks/" + nameOrPath + ".json");
}

}  // namespace moltarra
