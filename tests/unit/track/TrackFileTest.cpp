/*
 * Checks how track files are read: which texts give a track, which are refused, and what the
 * one-line fault says. The tests start from a small valid oval, change one part of it as JSON and
 * pass the text through the parser. A result holds either a track or a fault that begins with the
 * file's name, and the tests match the wording of that fault. The last test takes the parsed
 * points on to the centre line and measures its length, directions and bends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "track/TrackCentreLine.h"
#include "track/TrackFile.h"

namespace {

using moltarra::TrackFile;
using Json = nlohmann::json;

// A 200 by 220 metre oval, given as corner points (the builder rounds them off), its
// start line half way up the left straight.
Json Oval() {
  Json points = Json::array();
  for (auto [x, z] : std::vector<std::pair<float, float>>{{0, 0},
                                                          {0, 60},
                                                          {20, 100},
                                                          {100, 110},
                                                          {180, 100},
                                                          {200, 60},
                                                          {200, -60},
                                                          {180, -100},
                                                          {100, -110},
                                                          {20, -100},
                                                          {0, -60}}) {
    // The order is x, z, left width, right width; a point's height may follow as a fifth number.
    points.push_back({x, z, 5, 5});
  }
  return Json{{"name", "Oval"}, {"points", points}};
}

// Goes through text so that the real parser runs. JSON has no infinity and the library writes one
// as null, which is why the "infinite" case below expects only the name of the field in its fault.
TrackFile::Result Parse(const Json& track) { return TrackFile::Parse(track.dump(), "tracks/Oval.json"); }

TEST(TrackFileTest, AWellFormedFileGivesTheTrackWithItsDefaults) {
  Json track = Oval();
  // A point may also be an object. This one has no right width, so it takes 7 from the track's
  // default, while its own left width of 6 wins over the default 5.
  track["points"][3] = {{"x", 100}, {"z", 110}, {"y", 4}, {"left", 6}};  // right width from "width"
  track["width"] = {{"left", 5}, {"right", 7}};
  // The second checkpoint names no type and is expected to come out as a TimeCheckpoint.
  track["checkpoints"] = {{{"distance", 100}, {"type", "SpeedTrap"}}, {{"distance", 300}, {"timeToAdd", 12}}};
  auto result = Parse(track);
  ASSERT_TRUE(result.track) << result.fault;
  const auto& t = *result.track;
  EXPECT_EQ(t.name, "Oval");
  ASSERT_EQ(t.points.size(), 11u);
  EXPECT_EQ(t.points[3].position, glm::vec3(100, 4, 110));
  EXPECT_EQ(t.points[3].left, 6);
  EXPECT_EQ(t.points[3].right, 7);
  EXPECT_EQ(t.points[0].left, 5);  // a point's own widths win over the default
  EXPECT_EQ(t.ground, "grass");
  EXPECT_EQ(t.gridSlots, 8);
  ASSERT_EQ(t.checkpoints.size(), 2u);
  EXPECT_EQ(t.checkpoints[0].type, moltarra::Checkpoint::CheckpointType::Speedtrap);
  EXPECT_EQ(t.checkpoints[1].type, moltarra::Checkpoint::CheckpointType::TimeCheckpoint);
  EXPECT_EQ(t.checkpoints[1].timeToAdd, 12);
}

TEST(TrackFileTest, MalformedAndImpossibleFilesAreRefusedWithTheFileAndTheFault) {
  // Each case spoils a fresh oval in one way; the fault is a fragment that must appear somewhere
  // in the message, not the whole of it.
  struct Case {
    const char* what;
    std::function<void(Json&)> spoil;
    const char* fault;
  };
  std::vector<Case> cases = {
      {"three points",
       [](Json& t) {
         t["points"] = Json::array({{0, 0, 5, 5}, {100, 0, 5, 5}, {50, 80, 5, 5}});
       },
       "at least 4 points (found 3)"},
      {"no points", [](Json& t) { t.erase("points"); }, "no \"points\""},
      {"zero width", [](Json& t) { t["points"][2][2] = 0; }, "points[2] left width must be above 0"},
      {"negative width", [](Json& t) { t["points"][4][3] = -2; }, "points[4] right width must be above 0"},
      {"NaN written as text", [](Json& t) { t["points"][1][0] = "NaN"; }, "points[1] x must be a number"},
      {"infinite", [](Json& t) { t["points"][1][1] = HUGE_VAL; }, "points[1] z"},
      {"points not an array", [](Json& t) { t["points"] = "oval"; }, "\"points\" must be an array"},
      {"point of the wrong shape",
       [](Json& t) {
         // Three numbers fit neither form of a point: four give position and widths, five add the
         // height.
         t["points"][0] = Json::array({1, 2, 3});
       },
       "points[0] must hold"},
      {"ground of the wrong type", [](Json& t) { t["ground"] = 3; }, "\"ground\" must be a text"},
      {"unknown ground", [](Json& t) { t["ground"] = "lava"; }, "\"ground\" must be one of"},
      {"misspelt key", [](Json& t) { t["widht"] = 5; }, "unknown key \"widht\""},
      {"checkpoint past the end",
       [](Json& t) {
         // The array is spelled out because bare braces around a single object may be taken for
         // that object itself, depending on the compiler.
         t["checkpoints"] = Json::array({{{"distance", 5000}}});
       },
       "checkpoints[0] at 5000 m is past the end of the"},
      {"checkpoint before the start",
       [](Json& t) {
         t["checkpoints"] = Json::array({{{"distance", -1}}});
       },
       "checkpoints[0] at -1 m is past the end"},
      {"unknown checkpoint type",
       [](Json& t) {
         t["checkpoints"] = Json::array({{{"distance", 10}, {"type", "Lap"}}});
       },
       "\"type\" must be \"SpeedTrap\" or \"TimeCheckpoint\""},
      {"figure of eight",
       [](Json& t) {
         // Taken as straight legs, the one from (100, -100) to (0, 100) cuts the one from (0, 0)
         // to (100, 100) near (33, 33).
         t["points"] = Json::array({{0, 0, 4, 4},
                                    {100, 100, 4, 4},
                                    {200, 0, 4, 4},
                                    {100, -100, 4, 4},
                                    {0, 100, 4, 4},
                                    {-100, 0, 4, 4},
                                    {0, -100, 4, 4}});
       },
       "the centre line crosses itself at"},
      {"hairpin tighter than the road",
       [](Json& t) {
         // The straights lie 12 m apart, so the end turns have a radius of about 6 m, less than
         // the 9 m of road on the inner side.
         t["points"] =
             Json::array({{0, 0, 9, 9}, {0, 200, 9, 9}, {6, 206, 9, 9}, {12, 200, 9, 9}, {12, 0, 9, 9}, {6, -6, 9, 9}});
       },
       "tighter than the road is wide"},
      {"two straights on top of each other",
       [](Json& t) {
         // The end turns are 60 m across and wide enough for the road. The fault comes from the
         // middle, where the way back bends in to x = 13 beside the straight at x = 0: 13 m
         // between centres, with 8 + 8 = 16 m of road between them.
         t["points"] = Json::array({{0, 0, 8, 8},    {0, 300, 8, 8},  {8, 318, 8, 8},  {18, 327, 8, 8}, {30, 330, 8, 8},
                                    {42, 327, 8, 8}, {52, 318, 8, 8}, {60, 300, 8, 8}, {60, 200, 8, 8}, {52, 184, 8, 8},
                                    {32, 172, 8, 8}, {16, 160, 8, 8}, {13, 150, 8, 8}, {16, 140, 8, 8}, {32, 128, 8, 8},
                                    {52, 116, 8, 8}, {60, 100, 8, 8}, {60, 0, 8, 8},   {52, -18, 8, 8}, {42, -27, 8, 8},
                                    {30, -30, 8, 8}, {18, -27, 8, 8}, {8, -18, 8, 8}});
       },
       "the road runs over itself at"},
      {"points on top of each other", [](Json& t) { t["points"][5] = t["points"][4]; }, "less than half a metre apart"},
      {"too few grid slots",
       [](Json& t) {
         t["grid"] = {{"slots", 4}};
       },
       "grid: \"slots\" must be from 8 to 40"},
      {"grid slots that would wrap round to 8",
       [](Json& t) {
         // 4294967304 is 2^32 + 8, so cutting it to 32 bits would leave a valid 8. The range has
         // to be checked before the number is narrowed.
         t["grid"] = {{"slots", 4294967304ull}};
       },
       "grid: \"slots\": the number 4294967304 is out of range"},
      {"a number beyond what the game holds", [](Json& t) { t["points"][1][0] = 1e300; },
       "points[1] x is out of range"},
      {"a point far out", [](Json& t) { t["points"][6][0] = 1e6; }, "points[6] lies more than 20000 m from the origin"},
      {"a point far up",
       [](Json& t) {
         // The fifth number is the height.
         t["points"][6] = {200, -60, 5, 5, 1e5};
       },
       "points[6] lies more than 2000 m up or down"},
      {"a road wider than any", [](Json& t) { t["points"][2][2] = 80; }, "points[2] left width is 80 m; a side"},
      {"a lap round the whole map",
       [](Json& t) {
         // Four sides of 38000 m give exactly the 152000 m in the fault, while each coordinate
         // stays below 20000.
         t["points"] =
             Json::array({{-19000, -19000, 5, 5}, {19000, -19000, 5, 5}, {19000, 19000, 5, 5}, {-19000, 19000, 5, 5}});
       },
       "the centre line is 152000 m long; a lap is at most 30000 m"},
      {"points by the thousand",
       [](Json& t) {
         Json points = Json::array();
         for (int i = 0; i < 5001; ++i) {
           // On a circle of radius 1000 m the 5001 points lie about 1.26 m apart, more than the
           // half metre required, so only their number is at fault.
           double a = 2 * M_PI * i / 5001;
           points.push_back({1000 * std::cos(a), 1000 * std::sin(a), 5, 5});
         }
         t["points"] = points;
       },
       "the centre line has 5001 points; at most 5000"},
      {"checkpoints by the hundred",
       [](Json& t) {
         t["checkpoints"] = Json::array();
         // The last one lies at 500 m, well within the lap, so only the count is wrong.
         for (int i = 0; i < 101; ++i) t["checkpoints"].push_back({{"distance", i * 5}});
       },
       "there are 101 checkpoints; at most 100"},
      {"trees to the end of the world",
       [](Json& t) {
         // 1e30 still fits a float, so a check of the number alone would let it through; the range
         // has to be held against the lap length.
         t["scenery"] = Json::array({{{"kind", "trees"}, {"from", 0}, {"to", 1e30}}});
       },
       "scenery[0] reaches past one lap"},
      {"a forest",
       [](Json& t) {
         // Each entry stays within the lap and gives only about 700 / 2 = 350 places along it, so
         // the limit must apply to the total over all entries.
         t["scenery"] = Json::array();
         for (int i = 0; i < 20; ++i)
           t["scenery"].push_back({{"kind", "trees"}, {"from", 0}, {"to", 700}, {"spacing", 2}});
       },
       "brings the trees to more than 10000"},
      {"a stand far from the road",
       [](Json& t) {
         t["scenery"] = Json::array({{{"kind", "stand"}, {"at", 10}, {"offset", 1e6}}});
       },
       "scenery[0]: \"offset\" and \"length\" are at most 1000 m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json track = Oval();
    c.spoil(track);
    auto result = Parse(track);
    EXPECT_FALSE(result.track);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // message begins with the file's name.
    EXPECT_EQ(result.fault.rfind("tracks/Oval.json: ", 0), 0u) << result.fault;
    EXPECT_NE(result.fault.find(c.fault), std::string::npos) << result.fault;
    EXPECT_EQ(result.fault.find('\n'), std::string::npos);
  }
}

TEST(TrackFileTest, TextThatIsNotJsonOrNotAnObjectIsRefused) {
  auto broken = TrackFile::Parse("{\"points\": [[0, 0, 5, 5],\n  [1, 2", "Broken.json");
  EXPECT_FALSE(broken.track);
  EXPECT_NE(broken.fault.find("Broken.json: not JSON: line 2, column"), std::string::npos) << broken.fault;
  // This is valid JSON, but the top level must be an object.
  auto array = TrackFile::Parse("[1, 2, 3]", "Array.json");
  EXPECT_NE(array.fault.find("Array.json: a track file holds one JSON object"), std::string::npos) << array.fault;
  auto missing = TrackFile::Read("/nonexistent/None.json");
  EXPECT_EQ(missing.fault, "/nonexistent/None.json: track file not found");
}

TEST(TrackFileTest, TextTheReaderCannotHoldGivesOneLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* fault;
  };
  // The text before the brackets is 10 characters long and its object is level 1. The 256th
  // bracket therefore opens level 257, at column 10 + 256 = 266, where reading must stop.
  std::vector<Case> cases = {
      {"nested a hundred thousand deep", "{\"about\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       "Deep.json: not JSON: line 1, column 266: nested deeper than 256 levels"},
      {"a number past any floating point", "{\"points\": [[1e400, 0, 5, 5]]}",
       "Deep.json: not JSON: number overflow parsing '1e400'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = TrackFile::Parse(c.text, "Deep.json");
    EXPECT_FALSE(result.track);
    // The whole message is compared here, so nothing may follow the stated fault.
    EXPECT_EQ(result.fault, c.fault);
  }
}

TEST(TrackFileTest, TheCentreLineIsMeasuredAlongItsSmoothedCurve) {
  auto result = Parse(Oval());
  ASSERT_TRUE(result.track) << result.fault;
  moltarra::TrackCentreLine line(result.track->points);
  // The polygon through the points is 741 m; the smoothed curve cuts its corners a little.
  EXPECT_GT(line.length(), 725.0f);
  EXPECT_LT(line.length(), 750.0f);
  auto start = line.At(0);
  EXPECT_NEAR(glm::distance(start.position, glm::vec3(0.0f)), 0.0f, 1e-3f);
  EXPECT_NEAR(start.forward.z, 1.0f, 0.02f);  // the first point leads towards the second
  EXPECT_NEAR(start.right.x, 1.0f, 0.02f);    // right of travel along +z is +x
  // Distances past the end wrap round to the start of the lap.
  EXPECT_NEAR(glm::distance(line.At(line.length() + 10).position, line.At(10).position), 0.0f, 1e-3f);
  // Bends to the right count positive: the oval turns once round to the right.
  float turned = 0;
  // Curvature is in radians per metre, so adding it up at 1 m steps gives the total angle turned,
  // about 6.28 for one lap. The tolerance takes up the error of the coarse steps.
  for (float d = 0; d < line.length(); d += 1) turned += line.Curvature(d);
  EXPECT_NEAR(turned, 2 * 3.14159f, 0.05f);
  // The corner point (0, 60) lies 60 m from the start; a curvature above 0.01 means a radius below
  // 100 m.
  EXPECT_GT(line.Curvature(60), 0.01f);  // in the first corner
}

}  // namespace
