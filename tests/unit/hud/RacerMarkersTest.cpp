#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "hud/RacerName.h"
#include "hud/RacerPointer.h"
#include "hud/WaypointArrow.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshSource.h"
#include "platform/resources/Resources.h"
#include "platform/ui/TextMesh.h"
#include "support/RaceTrackFixture.h"

namespace {

using moltarra::RaceManager;
using moltarra::RacerName;
using moltarra::RacerPointer;
using moltarra::Statistics;
using moltarra::WaypointArrow;
using Format = RacerName::DisplayFormat;

// The test track's stand-in racers on the grid, the player among them, and markers made
// the way the race set-up makes them, someone watching.
class RacerMarkersTest : public testing_support::RaceTrackTest {
 protected:
  void SetUp() override {
    engine().SetWatched(true);
    RaceTrackTest::SetUp();
  }
  void StartRace(int racers) {
    race().totalRacers = racers;
    race()._playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
    race().playerStartRank = 1;
    StartGameAndCountdown();
  }
  Statistics& Opponent(size_t index) {
    size_t seen = 0;
    for (Statistics* racer : Racers()) {
      if (!racer->isPlayer() && seen++ == index) return *racer;
    }
    throw std::runtime_error("no such opponent");
  }
  // A name tag with a backing plate below it (a child with a renderer) and a child
  // without one.
  RacerName& NameTag(Statistics& racer, Format format) {
    engine::SceneObject* tag = engine::CreateObject("Name Tag");
    tag->AddComponent<engine::ui::TextMesh>();
    auto* name = tag->AddComponent<RacerName>();
    name->displayFormat = format;
    name->positionOffset = glm::vec3(0.0f);
    name->target = &racer.object();
    engine::CreateObject("Backing", &tag->node())->AddComponent<engine::MeshRenderer>();
    engine::CreateObject("Spacer", &tag->node());
    return *name;
  }
  static std::string Text(const RacerName& tag) { return tag.GetComponent<engine::ui::TextMesh>()->text; }
  static bool BackingShown(const RacerName& tag) {
    return tag.node().GetChild(0)->object().GetComponent<engine::MeshRenderer>()->enabled();
  }
};

// The player on the straight behind the start line, an opponent `ahead` metres in front
// of them (behind when negative).
TEST_F(RacerMarkersTest, NameTagShowsOnlyForANearRacerAheadOfThePlayer) {
  StartRace(2);
  Statistics& player = *Player();
  Statistics& rival = Opponent(0);
  RacerName& tag = NameTag(rival, Format::Rank);
  const std::string name = rival.object().name();
  struct Case {
    float ahead;
    Format format;
    bool shown;
    std::string text;  // with {r} for the rival's position
  };
  const Case cases[] = {
      {12.9f, Format::NameAndDistance, true, name + "  12M"},
      {29.5f, Format::RankNameDistance, true, "{r}  " + name + "  29M"},
      {5.0f, Format::RankAndName, true, "{r}  " + name},
      {5.0f, Format::Rank, true, "{r}"},
      {31.0f, Format::NameAndDistance, false, ""},  // too far
      {-4.0f, Format::Rank, false, ""},             // overtaken by the player
      {-31.0f, Format::Rank, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ahead << " m ahead");
    tag.displayFormat = c.format;
    PlaceAt(player, -60.0f);
    PlaceAt(rival, -60.0f + c.ahead);
    Frames(2);  // the first frame brings the tag to its racer, the second measures from there
    std::string expected = c.text;
    if (auto at = expected.find("{r}"); at != std::string::npos) expected.replace(at, 3, std::to_string(rival.rank));
    EXPECT_EQ(Text(tag), expected);
    EXPECT_EQ(BackingShown(tag), c.shown);
    EXPECT_EQ(tag.isPlayerAhead(), c.ahead < 0);
  }
  EXPECT_GE(rival.rank, 1);
}

// The shipped tag: a long name widens the plate behind it so no letter runs past its ends;
// a short one leaves the plate as it is.
TEST_F(RacerMarkersTest, TheBackingPlateIsNeverNarrowerThanTheTagsText) {
  StartRace(2);
  Statistics& player = *Player();
  Statistics& rival = Opponent(0);
  engine::SceneObject* tag = engine::Instantiate(*engine::Resources::LoadTemplate("Markers/RacerName"));
  tag->GetComponent<RacerName>()->target = &rival.object();
  engine::Node& plate = *tag->node().Find("Backing");
  const engine::Bounds& quad = plate.object().GetComponent<engine::MeshSource>()->mesh()->bounds();
  const float ownWidth = (quad.max.x - quad.min.x) * plate.localScale().x;
  auto* label = tag->GetComponent<engine::ui::TextMesh>();
  for (const char* name : {"Alexandria Montgomery-Smythe", "Ada", "Deniz Arslan"}) {
    rival.object().SetName(name);
    PlaceAt(player, -60.0f);
    PlaceAt(rival, -48.0f);
    Frames(2);
    ASSERT_NE(label->text.find(RacerName::TagName(name)), std::string::npos);
    label->UpdateLayout();  // as drawing does
    const float textWidth = label->cache().result().extent.x * label->characterSize / label->fontSize;
    const float plateWidth = (quad.max.x - quad.min.x) * plate.localScale().x;
    EXPECT_GT(plateWidth, textWidth) << name;
    EXPECT_GE(plateWidth, ownWidth - 1e-4f) << name;
    if (std::string_view(name) == "Ada") {
      EXPECT_FLOAT_EQ(plateWidth, ownWidth) << "a short text keeps the plate";
    }
  }
}

// Up to 16 letters a name is shown whole (a player's own name fits); a longer one is cut
// at a whole letter, without a space before the ellipsis.
TEST(RacerNameText, LongNamesAreCutShortWithAnEllipsis) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {{"Ada", "Ada"},
               {"Sixteen Letters!", "Sixteen Letters!"},
               {"Alexandria Montgomery-Smythe", "Alexandria Mont\u2026"},
               {"Genevieve Castellano", "Genevieve Caste\u2026"},
               {"Alexandria Şükrü Öztürk", "Alexandria Şükr\u2026"},
               {"Anna Maria     Lopez-Ortega", "Anna Maria\u2026"},
               {"ノックアウトされたレーサーの名前です", "ノックアウトされたレーサーの名\u2026"}};
  for (const auto& c : cases) EXPECT_EQ(RacerName::TagName(c.name), c.shown) << c.name;
}

// Whole metres, cut towards zero; a distance that is not a number (a racer whose
// position was lost) reads 0 rather than whatever the conversion makes of it.
TEST(RacerNameText, DistanceIsCutToWholeMetres) {
  const struct {
    float distance;
    const char* text;
  } cases[] = {{29.999f, "Ada  29M"},
               {0.99f, "Ada  0M"},
               {std::numeric_limits<float>::quiet_NaN(), "Ada  0M"},
               {std::numeric_limits<float>::infinity(), "Ada  0M"}};
  for (const auto& c : cases) {
    EXPECT_EQ(RacerName::FormatLabel(Format::NameAndDistance, 2, "Ada", c.distance), c.text) << c.distance;
  }
}

TEST_F(RacerMarkersTest, NameTagRidesBelowItsOffsetAndTurnsWithTheRacer) {
  StartRace(2);
  Statistics& rival = Opponent(0);
  RacerName& tag = NameTag(rival, Format::Rank);
  tag.positionOffset = glm::vec3(0, -2.4f, 0.5f);
  tag.node().SetLocalEuler({10, 0, 0});
  rival.node().SetWorldPose({3, 0, -20}, engine::math::Euler({0, 70, 0}));
  Frames(1);
  const glm::vec3 at = tag.node().position();
  EXPECT_NEAR(at.x, 3.0f, 1e-4f);
  EXPECT_NEAR(at.y, 2.4f, 1e-4f);
  EXPECT_NEAR(at.z, -20.5f, 1e-4f);
  const glm::vec3 angles = tag.node().localEuler();
  EXPECT_NEAR(angles.x, 10.0f, 1e-3f);  // keeps its own tilt
  EXPECT_NEAR(angles.y, 70.0f, 1e-3f);  // and the racer's heading
}

// Three racers spread out ahead of and behind the player in third place: only the one
// in second place is labelled, and only while it is near.
TEST_F(RacerMarkersTest, OnlyRankAheadLabelsTheRacerDirectlyInFront) {
  StartRace(4);
  Statistics& player = *Player();
  Statistics& leader = Opponent(0);
  Statistics& second = Opponent(1);
  Statistics& last = Opponent(2);
  const float u = 30;
  PlaceAt(leader, u + 20);
  PlaceAt(second, u + 10);
  PlaceAt(player, u);
  PlaceAt(last, u - 10);
  Seconds(1.2);  // the ranking writes the positions twice a second
  ASSERT_EQ(player.rank, 3);
  ASSERT_EQ(second.rank, 2);
  RacerName* tags[] = {&NameTag(leader, Format::Rank), &NameTag(second, Format::Rank), &NameTag(last, Format::Rank)};
  for (RacerName* tag : tags) tag->onlyShowRankAhead = true;
  Frames(2);
  EXPECT_EQ(Text(*tags[0]), "");
  EXPECT_EQ(Text(*tags[1]), "2");
  EXPECT_EQ(Text(*tags[2]), "");
  tags[1]->distanceToDisplay = 5;  // the racer in second place is 10 m away
  Frames(1);
  EXPECT_EQ(Text(*tags[1]), "");
  EXPECT_FALSE(BackingShown(*tags[1]));
}

TEST_F(RacerMarkersTest, PointerHoversAtItsHeightOverTheRacerWhereverItGoes) {
  StartRace(2);
  Statistics& rival = Opponent(0);
  engine::SceneObject* marker = engine::CreateObject("Pointer");
  marker->node().SetPosition({0, 4, 0});
  auto* pointer = marker->AddComponent<RacerPointer>();
  pointer->target = &rival.object();
  Frames(1);
  EXPECT_FLOAT_EQ(pointer->wantedHeight(), 4.0f + 25.0f);
  for (glm::vec3 racerAt : {glm::vec3(5, 0, -12), glm::vec3(-30, 8, 60), glm::vec3(12, -3, 140)}) {
    rival.node().SetPosition(racerAt);
    Frames(1);
    const glm::vec3 at = marker->node().position();
    EXPECT_FLOAT_EQ(at.x, racerAt.x);
    EXPECT_FLOAT_EQ(at.y, 29.0f);  // not lifted or lowered with the racer
    EXPECT_FLOAT_EQ(at.z, racerAt.z);
  }
}

// The race scene's chase camera with the arrow in its view, and the player's racer turning it.
class WaypointArrowTest : public RacerMarkersTest {
 protected:
  engine::SceneObject& arrow() { return Object("Player_Camera/WaypointArrow"); }
  engine::Camera& camera() { return *Object("Player_Camera").GetComponent<engine::Camera>(); }
  WaypointArrow& Drive(Statistics& racer) { return *racer.object().AddComponent<WaypointArrow>(); }
  // The angle between the arrow's heading and the level direction from it to the node.
  float AngleToNode(const engine::SceneObject& node) {
    glm::vec3 to = node.node().position() - arrow().node().position();
    to.y = 0;
    const glm::vec3 forward = arrow().node().forward();
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(to), glm::normalize(forward)), -1.0f, 1.0f)));
  }
};

TEST_F(WaypointArrowTest, PointsAtTheNextPathNodeThroughABend) {
  StartRace(1);
  Statistics& player = *Player();
  Drive(player);
  // Ride into the loop's first bend, where the next node lies well off the racer's heading.
  float u = 0;
  float offHeading = 0;
  while (u < route().Length() * 0.5f && offHeading < 30) {
    u += 2;
    PlaceAt(player, u);
    Frames(1);
    glm::vec3 to =
        player.path[static_cast<size_t>(player.currentNodeNumber)]->node().position() - player.node().position();
    to.y = 0;
    offHeading = glm::degrees(std::acos(glm::dot(glm::normalize(to), player.node().forward())));
  }
  ASSERT_GE(offHeading, 30) << "no bend found along the test track";
  Seconds(3);
  const engine::SceneObject& next = *player.path[static_cast<size_t>(player.currentNodeNumber)];
  EXPECT_LT(AngleToNode(next), 1.0f);
  EXPECT_NEAR(arrow().node().forward().y, 0.0f, 0.01f);  // level, whatever the camera's pitch
  EXPECT_TRUE(arrow().activeOwn());
}

TEST_F(WaypointArrowTest, PutAwayWhileThePlayerIsOutOfTheRaceItsViewIsOffOrAReplayPlays) {
  StartRace(1);
  Statistics& player = *Player();
  Drive(player);
  Frames(1);
  ASSERT_TRUE(arrow().activeOwn());
  struct Case {
    const char* what;
    bool* flag;
  };
  bool cameraOff = false;
  const Case cases[] = {
      {"finished", &player.finishedRace},
      {"knocked out", &player.knockedOut},
      {"view switched off", &cameraOff},
      {"replay", &race().viewingReplay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *c.flag = true;
    camera().SetEnabled(!cameraOff);
    Frames(1);
    EXPECT_FALSE(arrow().activeOwn());
    *c.flag = false;
    camera().SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(arrow().activeOwn());
  }
}

TEST_F(WaypointArrowTest, AnOpponentsCopyLeavesTheArrowAlone) {
  StartRace(2);
  Statistics& rival = Opponent(0);
  Drive(rival);
  PlaceAt(rival, 40);
  rival.knockedOut = true;  // would put the player's arrow away
  const glm::quat before = arrow().node().localRotation();
  Seconds(1);
  EXPECT_TRUE(arrow().activeOwn());
  EXPECT_FLOAT_EQ(engine::math::Angle(before, arrow().node().localRotation()), 0.0f);  // turns only with its view
}

}  // namespace
