// The centre line's checks of the road against itself look only at the stations near each
// other; they must find what comparing every station with every other finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/resources/AssetPaths.h"
#include "track/TrackCentreLine.h"
#include "track/TrackFile.h"

namespace {

using moltarra::TrackCentreLine;
using moltarra::TrackDescription;
using Station = TrackCentreLine::Station;

// Height is left out, so a piece of road passing 10 m above another still counts as 0 m away from
// it.
float Level(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
// Gives the width of s on the side where p lies; a point straight ahead or behind has a dot
// product of 0 and takes the right width.
float Facing(const Station& s, const glm::vec3& p) {
  return glm::dot(s.right, p - s.position) >= 0 ? s.widthRight : s.widthLeft;
}

// Every pair of stations, as the checks are defined.
std::vector<int> EveryPairSidesNear(const TrackCentreLine& line, float step, float clearance) {
  auto s = line.Stations(step);
  std::vector<int> sides(s.size(), 0);
  for (size_t i = 0; i < s.size(); ++i) {
    for (size_t j = i + 1; j < s.size(); ++j) {
      // The lap is closed, so the shorter way round counts: on a 600 m lap, stations at 10 and 590
      // are 20 m apart, not 580.
      float along = std::min(s[j].distance - s[i].distance, line.length() - (s[j].distance - s[i].distance));
      float reach = Facing(s[i], s[j].position) + Facing(s[j], s[i].position) + clearance;
      // Stations close along the lap are near each other simply because the road is continuous.
      // With widths of 5 on the facing sides and a clearance of 6, reach is 16, and pairs less
      // than 32 m apart along the lap are left out.
      if (along < 2 * reach || Level(s[i].position, s[j].position) >= reach) continue;
      // Bit 1 stands for the left and bit 2 for the right, so a station with road near it on both
      // sides ends up with 3.
      sides[i] |= glm::dot(s[i].right, s[j].position - s[i].position) >= 0 ? 2 : 1;
      sides[j] |= glm::dot(s[j].right, s[i].position - s[j].position) >= 0 ? 2 : 1;
    }
  }
  return sides;
}

// Returns the first pair in order of the earlier station, then the later one. FirstOverlap is
// compared for exact equality, so it has to search in the same order and at the same 2 m step.
std::optional<std::pair<float, float>> EveryPairOverlap(const TrackCentreLine& line) {
  auto s = line.Stations(2.0f);
  for (size_t i = 0; i < s.size(); ++i) {
    for (size_t j = i + 1; j < s.size(); ++j) {
      float along = std::min(s[j].distance - s[i].distance, line.length() - (s[j].distance - s[i].distance));
      float reach = Facing(s[i], s[j].position) + Facing(s[j], s[i].position);
      if (along >= 2 * reach + 4 && Level(s[i].position, s[j].position) < reach) {
        return std::make_pair(s[i].distance, s[j].distance);
      }
    }
  }
  return std::nullopt;
}

TrackDescription::Point P(float x, float z, float width) { return {glm::vec3(x, 0, z), width, width}; }

struct Case {
  const char* what;
  std::vector<TrackDescription::Point> points;
};

// The figure of eight must stay first: the crossing test takes entry 0 as the line that crosses
// itself and expects no crossing in the others.
std::vector<Case> Lines() {
  std::vector<Case> cases;
  // A figure of eight (crosses itself once), a hairpin whose two straights come close but
  // not over each other, and straights laid over each other.
  cases.push_back(
      {"figure of eight",
       {P(0, 0, 4), P(100, 100, 4), P(200, 0, 4), P(100, -100, 4), P(0, 100, 4), P(-100, 0, 4), P(0, -100, 4)}});
  cases.push_back(
      {"close hairpin", {P(0, 0, 5), P(0, 200, 5), P(15, 225, 5), P(30, 200, 5), P(30, 0, 5), P(15, -25, 5)}});
  cases.push_back({"wide road near itself",
                   {P(0, 0, 14), P(0, 300, 14), P(20, 330, 14), P(40, 300, 14), P(40, 0, 14), P(20, -30, 14)}});
  // A track that cannot be read fails the test but is then left out, so the remaining lines are
  // still compared.
  for (const char* name : {"Harbour", "Hills", "Fast", "Twisty"}) {
    auto file = engine::AssetPaths::Resolve(std::string("tracks/") + name + ".json");
    auto read = moltarra::TrackFile::Read(file.string());
    if (!read.track) ADD_FAILURE() << read.fault;
    if (read.track) cases.push_back({name, read.track->points});
  }
  return cases;
}

TEST(TrackCentreLineTest, ChecksOfTheRoadAgainstItselfFindWhatEveryPairFinds) {
  for (const Case& c : Lines()) {
    TrackCentreLine line(c.points);
    ASSERT_GT(line.length(), 100.0f) << c.what;
    for (float clearance : {0.0f, 6.0f, 25.0f}) {
      // The results are matched index by index, so both sides must use the same station step.
      EXPECT_EQ(line.SidesNearItself(2.0f, clearance), EveryPairSidesNear(line, 2.0f, clearance))
          << c.what << ", clearance " << clearance;
    }
    EXPECT_EQ(line.FirstOverlap(), EveryPairOverlap(line)) << c.what;
  }
}

TEST(TrackCentreLineTest, TheFirstCrossingIsWhereTheLineComesBackOverItself) {
  TrackCentreLine eight(Lines()[0].points);
  auto crossing = eight.FirstCrossing();
  ASSERT_TRUE(crossing);
  glm::vec3 a = eight.At(crossing->first).position, b = eight.At(crossing->second).position;
  EXPECT_LT(Level(a, b), 4.0f) << "the two pieces that cross lie together";
  EXPECT_GT(crossing->second - crossing->first, 50.0f) << "and far apart along the line";
  for (size_t k = 1; k < Lines().size(); ++k) {
    EXPECT_FALSE(TrackCentreLine(Lines()[k].points).FirstCrossing()) << Lines()[k].what;
  }
}

}  // namespace
