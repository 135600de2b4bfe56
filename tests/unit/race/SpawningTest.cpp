/*
 * Checks how a RaceManager sets up a race on the test track: how many racers are placed, on which
 * slots, from which templates, under which names and with which markers. Most tests set public
 * fields of the manager, call SpawnRacers or InitializeRace, and then read back both the spawned
 * racers and the fields, since spawning writes corrected values into them. Spawning also uses up
 * the lists of templates and names, so tests that spawn repeatedly must clear the grid and keep
 * the templates available. Smaller fixtures without a track cover the path set-up and the helpers
 * that change layers and materials across a hierarchy.
 */
#include <gtest/gtest.h>

#include <set>

#include "hud/RacerName.h"
#include "hud/RacerPointer.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/AssetPaths.h"
#include "support/LogCapture.h"
#include "support/RaceTrackFixture.h"

namespace {

using moltarra::RaceManager;
using moltarra::Statistics;
using RaceType = RaceManager::RaceType;

class SpawningTest : public testing_support::RaceTrackTest {
 protected:
  // Asks for a fixed slot without bounding it; SpawnRacers does that and writes the slot really
  // used back into playerStartRank.
  void Select(int slot) {
    race()._playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
    race().playerStartRank = slot;
  }
  // Removes the racers of the last spawn so that the next one starts afresh.
  void ClearGrid() {
    // The frame that follows lets the destruction take effect, so that Racers() no longer finds
    // the old grid.
    for (Statistics* racer : Racers()) engine::Destroy(&racer->object());
    Frames(1);
  }
  // Gives each opponent template a scale of its own, to tell the copies apart.
  void MarkOpponentTemplates() {
    // Marks begin at 2, so three templates get 2, 3 and 4; neither an unscaled object (1) nor an
    // empty entry (0) can be taken for a marked copy.
    for (size_t i = 0; i < race().opponentCars.size(); ++i) {
      race().opponentCars[i]->node().SetLocalScale(glm::vec3(static_cast<float>(i + 2)));
    }
  }
  // Works because a spawned copy keeps the scale of its template.
  static int TemplateMark(const Statistics& racer) { return static_cast<int>(racer.node().localScale().x); }
  int CountNamed(const std::string& name) {
    int count = 0;
    // Marker templates carry the same names as their copies; asking for activeInTree keeps those
    // under the Templates object out of the count.
    for (const auto& object : scene().objects()) count += object->name() == name && object->activeInTree();
    return count;
  }
};

TEST_F(SpawningTest, RacerCountIsBoundedByTheGridSlots) {
  race().totalRacers = 10;  // the test track has 8 grid slots
  race().SpawnRacers();
  EXPECT_EQ(race().totalRacers, 8);
  EXPECT_EQ(Racers().size(), 8u);
  EXPECT_EQ(race().spawnpoints.size(), 8u);
  EXPECT_EQ(race().spawnpoints.front().Get(), &Object("Track/Grid/01"));
}

// A racer count of 0 on a track without grid slots is raised to 1, with no slot to put
// that racer on: nothing is placed, and the reason is logged.
TEST_F(SpawningTest, TrackWithoutGridSlotsPlacesNobody) {
  race().spawnpointContainer = nullptr;
  race().totalRacers = 0;
  testing_support::LogCapture log;
  race().SpawnRacers();
  EXPECT_EQ(race().totalRacers, 1);
  EXPECT_TRUE(race().spawnpoints.empty());
  EXPECT_TRUE(Racers().empty());
  EXPECT_TRUE(log.Contains("[error]"));
}

TEST_F(SpawningTest, SelectedSlotIsBoundedToTheRacers) {
  struct Case {
    int asked, racers, slot;
  };
  // Slot 9 of 6 racers falls to 6, slot 0 rises to 1, and slot 2 of 4 is already in range and
  // stays.
  for (const Case& c : std::vector<Case>{{9, 6, 6}, {0, 6, 1}, {2, 4, 2}}) {
    Select(c.asked);
    race().totalRacers = c.racers;
    // Six racers need five opponents from three templates. Duplicates also leave the template list
    // filled for the next case, which ClearGrid would not restore.
    race().allowDuplicateRacers = true;
    race().SpawnRacers();
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Slot(*Player()), c.slot) << "asked for " << c.asked;
    EXPECT_EQ(race().playerStartRank, c.slot);
    ClearGrid();
  }
}

TEST_F(SpawningTest, RandomSlotIsNeverTheLast) {
  // A spawn without duplicates takes the templates it uses out of the list, so each run starts
  // from this copy.
  auto templates = race().opponentCars;
  for (int racers : {4, 2}) {
    std::set<int> slots;
    // If the three slots are drawn evenly, the chance that 40 runs miss one of them is about 3 x
    // (2/3)^40, well under one in a million.
    for (int run = 0; run < 40; ++run) {
      race().totalRacers = racers;
      race().opponentCars = templates;
      race().SpawnRacers();
      slots.insert(Slot(*Player()));
      EXPECT_EQ(Racers().size(), static_cast<size_t>(racers));
      ClearGrid();
    }
    if (racers == 4) {
      EXPECT_EQ(slots, (std::set<int>{1, 2, 3}));
    } else {
      // With the last slot ruled out, two racers leave the player only slot 1.
      EXPECT_EQ(slots, (std::set<int>{1}));
    }
  }
}

TEST_F(SpawningTest, OrderFillsTheSlotsWithTheTemplatesInListOrder) {
  MarkOpponentTemplates();
  race()._aiSpawnType = RaceManager::AISpawnType::Order;
  race().totalRacers = 4;
  // Putting the player on slot 4 leaves slots 1 to 3 to the opponents in one unbroken run, and the
  // player's entry in bySlot stays 0.
  Select(4);
  race().SpawnRacers();
  EXPECT_TRUE(race().opponentCars.empty());
  std::vector<int> bySlot(4, 0);
  for (Statistics* racer : Racers()) {
    if (!racer->isPlayer()) bySlot[static_cast<size_t>(Slot(*racer) - 1)] = TemplateMark(*racer);
  }
  EXPECT_EQ(bySlot, (std::vector<int>{2, 3, 4, 0}));
}

TEST_F(SpawningTest, TooFewTemplatesSwitchOnDuplicatesAndRandomChoice) {
  MarkOpponentTemplates();
  race()._aiSpawnType = RaceManager::AISpawnType::Order;
  // Five racers mean four opponents, one more than the three templates, so spawning has to
  // override the Order setting and at least one template must appear twice.
  race().totalRacers = 5;
  race().SpawnRacers();
  EXPECT_TRUE(race().allowDuplicateRacers);
  EXPECT_EQ(race()._aiSpawnType, RaceManager::AISpawnType::Randomized);
  EXPECT_EQ(race().opponentCars.size(), 3u);
  std::multiset<int> marks;
  for (Statistics* racer : Racers()) {
    if (!racer->isPlayer()) marks.insert(TemplateMark(*racer));
  }
  EXPECT_EQ(marks.size(), 4u);
  EXPECT_LT(std::set<int>(marks.begin(), marks.end()).size(), 4u);  // some template repeated
}

TEST_F(SpawningTest, TimeTrialSpawnsThePlayerAloneAtTheStartPoint) {
  race()._raceType = RaceType::TimeTrial;
  race().InitializeRace();
  auto racers = Racers();
  ASSERT_EQ(racers.size(), 1u);
  EXPECT_TRUE(racers[0]->isPlayer());
  EXPECT_EQ(racers[0]->node().position(), Object("Track/TimeTrialStart").node().position());
}

TEST_F(SpawningTest, OpponentsTakeDistinctNamesFromThePoolAndThePlayerItsName) {
  store().SetString("PlayerName", "Mira");
  race().totalRacers = 4;
  race().SpawnRacers();
  std::set<std::string> names;
  for (Statistics* racer : Racers()) {
    if (racer->isPlayer()) {
      EXPECT_EQ(racer->object().name(), "Mira");
    } else {
      names.insert(racer->object().name());
    }
  }
  EXPECT_EQ(names.size(), 3u);
  // The names text gives 24 names and each opponent removes the one it takes, which is what keeps
  // the names distinct: 21 are left.
  EXPECT_EQ(race().opponentNamesList.size(), 24u - 3u);
  for (const auto& name : names) {
    EXPECT_EQ(std::count(race().opponentNamesList.begin(), race().opponentNamesList.end(), name), 0);
  }
}

// The race set-up reads the stored name itself, also where the scene loads no settings.
TEST_F(SpawningTest, ABlankStoredNameLeavesThePlayerTheirDefaultName) {
  store().SetString("PlayerName", "   ");
  race().totalRacers = 2;
  race().SpawnRacers();
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(Player()->object().name(), "You");
}

TEST_F(SpawningTest, NameTagsOnlyForOpponentsAndPointersForAll) {
  // The second parameter is there only to let the compiler deduce Marker, so callers pass a typed
  // null pointer and it is never read.
  auto makeMarker = [&]<class Marker>(const char* name, Marker*) {
    engine::SceneObject* marker = engine::CreateObject(name, &Object("Templates").node());
    marker->AddComponent<Marker>();
    return engine::Ref<engine::SceneObject>(marker);
  };
  race().racerName = makeMarker("NameTag", static_cast<moltarra::RacerName*>(nullptr));
  race().opponentPointer = makeMarker("OpponentPointer", static_cast<moltarra::RacerPointer*>(nullptr));
  race().playerPointer = makeMarker("PlayerPointer", static_cast<moltarra::RacerPointer*>(nullptr));
  race().totalRacers = 4;
  race().SpawnRacers();
  EXPECT_EQ(CountNamed("NameTag"), 3);
  EXPECT_EQ(CountNamed("OpponentPointer"), 3);
  EXPECT_EQ(CountNamed("PlayerPointer"), 1);
  // Each marker follows a racer of its own: the tags and opponent pointers the opponents,
  // the player's pointer the player.
  std::set<const engine::SceneObject*> named, pointed;
  // A template has no target, so this loop would stop at the assertion if the search returned
  // templates as well as copies.
  for (moltarra::RacerName* tag : engine::FindComponents<moltarra::RacerName>()) {
    ASSERT_TRUE(tag->target);
    EXPECT_FALSE(tag->target->HasTag("Player"));
    named.insert(tag->target.Get());
  }
  for (moltarra::RacerPointer* pointer : engine::FindComponents<moltarra::RacerPointer>()) {
    ASSERT_TRUE(pointer->target);
    EXPECT_EQ(pointer->target->HasTag("Player"), pointer->object().name() == "PlayerPointer");
    pointed.insert(pointer->target.Get());
  }
  EXPECT_EQ(named.size(), 3u);
  // Three opponents and the player. Two pointers following the same racer would collapse into one
  // entry and make the set smaller.
  EXPECT_EQ(pointed.size(), 4u);
  race().EndRace(1);
  Frames(1);
  EXPECT_EQ(CountNamed("NameTag"), 0);  // the race's end removes the name tags
  EXPECT_EQ(CountNamed("OpponentPointer"), 3);
}

TEST_F(SpawningTest, NamesAreReadIntoThePoolAfterTheNamesItHolds) {
  race().opponentNamesList = {"First", "Second"};
  race().LoadRacerNames();
  ASSERT_EQ(race().opponentNamesList.size(), 24u);
  EXPECT_EQ(race().opponentNamesList[0], "First");
  EXPECT_EQ(race().opponentNamesList[1], "Second");
  EXPECT_EQ(race().opponentNamesList[2], "Jun Okabe");  // line 3 of the names text
  EXPECT_EQ(race().opponentNamesList[23], "Silas Crane");
}

TEST_F(SpawningTest, MissingNamesTextLeavesThePoolAsItIs) {
  testing_support::LogCapture log;
  auto root = engine::AssetPaths::Root();
  // The root is shared by everything that loads assets, so it is changed only around this one call
  // and put back before the checks.
  engine::AssetPaths::SetRoot(tempDir());
  race().LoadRacerNames();
  engine::AssetPaths::SetRoot(root);
  EXPECT_TRUE(race().opponentNamesList.empty());
  EXPECT_TRUE(log.Contains(
      "Names not found! Please add a .txt file named 'RacerNames' with a list of names to /Resources folder."));
}

class PathSetupTest : public testing_support::EngineTest {};

TEST_F(PathSetupTest, PathNodesAreTurnedToTheNextAndTheWholeClosedLapIsMeasured) {
  engine::SceneObject* path = engine::CreateObject("Path");
  std::vector<engine::SceneObject*> nodes;
  for (int i = 0; i < 3; ++i) {
    nodes.push_back(engine::CreateObject("n", &path->node()));
    // Nodes at x = 0, 10 and 20 give legs of 10 and 10, and the way back adds 20, so the closed
    // lap is 40; an open path would measure 20.
    nodes.back()->node().SetPosition({10.0f * static_cast<float>(i), 0, 0});
  }
  engine::SceneObject* holder = engine::CreateObject("Race_Manager");
  auto* race = holder->AddComponent<RaceManager>();
  race->pathContainer = path;
  testing_support::LogCapture log;
  race->InitializeRace();  // no player vehicle: nodes are still set up
  // Without a route the lap is the closed path, the way back to the first node included.
  EXPECT_FLOAT_EQ(race->raceDistance, 40.0f);
  EXPECT_NEAR(nodes[0]->node().forward().x, 1.0f, 1e-5f);
  EXPECT_NEAR(nodes[2]->node().forward().x, -1.0f, 1e-5f);  // the last node faces the first
  EXPECT_TRUE(log.Contains("Please add a player vehicle!"));
  // Without a vehicle the set-up goes no further than the path: the countdown must not start.
  EXPECT_FALSE(race->countdownRunning());
}

// Progress is counted along the route; a lap measured shorter would cap every racer's
// share before the line and freeze the positions on the last stretch.
TEST_F(SpawningTest, TheLapIsTheWholeRoute) {
  race().InitializeRace();
  EXPECT_FLOAT_EQ(race().raceDistance, route().Length());
  EXPECT_NEAR(race().raceDistance, 421.0f, 2.0f);  // the test track's 423 m lap, measured node to node
}

TEST_F(SpawningTest, KnockoutLapsComeFromTheRacersOnTheGrid) {
  race()._raceType = RaceType::LapKnockout;
  race().totalRacers = 10;  // eight grid slots
  race().InitializeRace();
  EXPECT_EQ(Racers().size(), 8u);
  EXPECT_EQ(race().totalRacers, 8);
  // One racer drops out per lap, so the laps are the racers less one. Eight placed racers give 7;
  // counting the ten asked for would give 9.
  EXPECT_EQ(race().totalLaps, 7);
}

class HierarchyHelpersTest : public testing_support::EngineTest {};

TEST_F(HierarchyHelpersTest, ChangeLayerMovesEveryNodeBelowButNotTheGivenOne) {
  engine::SceneObject* root = engine::CreateObject("Racer");
  engine::SceneObject* body = engine::CreateObject("Body", &root->node());
  engine::SceneObject* wheel = engine::CreateObject("Wheel", &body->node());
  engine::SceneObject* hidden = engine::CreateObject("Hidden", &root->node());
  // Inactive nodes must change layer too, unlike in ChangeMaterial, which passes over inactive
  // renderers.
  hidden->SetActive(false);
  RaceManager::ChangeLayer(root->node(), "IgnoreCollision");
  int ignore = engine::Layers::Index("IgnoreCollision");
  EXPECT_EQ(root->layer(), 0);
  EXPECT_EQ(body->layer(), ignore);
  EXPECT_EQ(wheel->layer(), ignore);
  EXPECT_EQ(hidden->layer(), ignore);
}

TEST_F(HierarchyHelpersTest, ChangeMaterialFillsEverySlotOfTheActiveRenderers) {
  engine::SceneObject* root = engine::CreateObject("Racer");
  auto* single = root->AddComponent<engine::MeshRenderer>();
  single->SetMaterials({engine::Material::Default()});
  engine::SceneObject* body = engine::CreateObject("Body", &root->node());
  auto* multi = body->AddComponent<engine::MeshRenderer>();
  multi->SetMaterials({engine::Material::Default(), engine::Material::Default(), engine::Material::Default()});
  engine::SceneObject* hidden = engine::CreateObject("Hidden", &root->node());
  auto* untouched = hidden->AddComponent<engine::MeshRenderer>();
  untouched->SetMaterials({engine::Material::Default()});
  hidden->SetActive(false);

  RaceManager::ChangeMaterial(root->node(), "GhostMaterial");
  // Materials are compared as pointers, so loading the same path again has to return the very
  // object that ChangeMaterial assigned.
  auto ghost = engine::Material::Load("Material/GhostMaterial");
  EXPECT_EQ(single->materials(), std::vector<engine::MaterialPtr>{ghost});
  EXPECT_EQ(multi->materials(), std::vector<engine::MaterialPtr>(3, ghost));
  EXPECT_EQ(untouched->firstMaterial(), engine::Material::Default());
}

}  // namespace
