/*
 * Checks how stored preferences and the race type shape a race's settings before it starts. Tests
 * write to the store first and then create or reload a race manager with a data loader beside it,
 * because the values are read at that moment. They compare the resulting fields and the log lines,
 * including the cases where a stored value is missing, unknown or damaged and the scene's own
 * value has to stay. The last test covers the changes that initialization makes for each race
 * type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneFile.h"
#include "platform/resources/SceneManager.h"
#include "race/DataLoader.h"
#include "race/RaceManager.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/RaceTrackFixture.h"

namespace {

using moltarra::DataLoader;
using moltarra::RaceManager;
using RaceType = RaceManager::RaceType;

TEST(SetValueTest, BoundsTheValueAndRaisesZeroToOne) {
  struct Case {
    int val, otherVal, expected;
  };
  // The value is capped at the second argument, so 5 with 3 gives 3. Zero becomes 1 even when the
  // cap itself is 0, while -1 passes through unchanged.
  for (const Case& c : std::vector<Case>{{5, 3, 3}, {0, 3, 1}, {2, 3, 2}, {-1, 3, -1}, {0, 0, 1}, {3, 3, 3}}) {
    EXPECT_EQ(RaceManager::SetValue(c.val, c.otherVal), c.expected) << c.val << ", " << c.otherVal;
  }
}

// A race manager that loads the stored settings when it is created, as a race scene
// with loadRacePreferences set does.
class StoredSettingsTest : public testing_support::EngineTest {
 protected:
  // The object stays inactive while its components are added and their fields set. Activating it
  // last makes the load see the complete setup, and the returned manager already holds the stored
  // settings.
  RaceManager& CreateRaceManager() {
    engine::SceneObject* holder = engine::CreateObject("Race_Manager");
    holder->SetActive(false);
    auto* loader = holder->AddComponent<DataLoader>();
    loader->ResourceFolder = "Test/";
    auto* race = holder->AddComponent<RaceManager>();
    race->loadRacePreferences = true;
    // The type and the lap count stand for the scene's own values; tests that expect a setting to
    // be refused or absent look for them afterwards.
    race->_raceType = RaceType::SpeedTrap;
    race->totalLaps = 5;
    holder->SetActive(true);
    return *race;
  }
  // Collects lines for the whole test, so a test that creates several managers sees the lines of
  // all of them.
  testing_support::LogCapture log;
};

TEST_F(StoredSettingsTest, EveryStoredSettingReachesTheRaceWithItsLogLine) {
  store().SetString("PlayerVehicle", "Racer");
  store().SetString("PlayerName", "Mira");
  store().SetInt("Laps", 7);
  store().SetInt("Opponents", 3);
  store().SetString("RaceType", "LapKnockout");
  RaceManager& race = CreateRaceManager();
  // The stored name is looked up below the loader's resource folder: "Test/" and "Racer" give
  // "Test/Racer".
  EXPECT_EQ(race.playerCar.Get(), engine::Resources::LoadTemplate("Test/Racer"));
  EXPECT_EQ(race.playerName, "Mira");
  EXPECT_EQ(race.totalLaps, 7);
  // The store counts opponents and the race counts racers: 3 opponents and the player make 4.
  EXPECT_EQ(race.totalRacers, 4);
  EXPECT_EQ(race._raceType, RaceType::LapKnockout);
  EXPECT_TRUE(log.Contains("Loading Player Vehicle : Racer"));
  EXPECT_TRUE(log.Contains("Loading Player Name : Mira"));
  EXPECT_TRUE(log.Contains("Loading Laps : 7"));
  EXPECT_TRUE(log.Contains("Loading Race Type : LapKnockout"));
}

// A first start: nothing chosen in the garage, so the scene's own race is raced, its field
// of opponents included.
TEST_F(StoredSettingsTest, WithNothingStoredTheScenesRaceIsRaced) {
  RaceManager& race = CreateRaceManager();
  EXPECT_EQ(race.totalRacers, 4);
  // The 5 laps come from the helper, which leaves the number of racers and the player's name at
  // their defaults.
  EXPECT_EQ(race.totalLaps, 5);
  EXPECT_EQ(race.playerName, "You");
  EXPECT_FALSE(log.Contains("Loading"));
}

TEST_F(StoredSettingsTest, ANameFieldLeftBlankNamesNobody) {
  for (const char* blank : {"", " ", "  \t "}) {
    store().SetString("PlayerName", blank);
    EXPECT_EQ(CreateRaceManager().playerName, "You") << '"' << blank << '"';
    EXPECT_FALSE(log.Contains("Loading Player Name")) << '"' << blank << '"';
  }
  // Spaces around a real name are kept as typed; a name made up of nothing but white space counts
  // as blank.
  store().SetString("PlayerName", " Ada ");
  EXPECT_EQ(CreateRaceManager().playerName, " Ada ");
}

TEST_F(StoredSettingsTest, RaceTypeMustBeOneOfTheExactNames) {
  store().SetString("RaceType", "circuit");
  EXPECT_EQ(CreateRaceManager()._raceType, RaceType::SpeedTrap);
  // The two spellings belong to different lines, "Race Type" to a successful load and "Race type"
  // to a refusal, and neither may appear for a name in the wrong case. This has to be checked
  // before the next store, since the log keeps its earlier lines.
  EXPECT_FALSE(log.Contains("Race Type"));
  EXPECT_FALSE(log.Contains("Race type"));

  store().SetString("RaceType", "");
  EXPECT_EQ(CreateRaceManager()._raceType, RaceType::SpeedTrap);
  EXPECT_TRUE(log.Contains("Race type was not loaded"));
}

TEST_F(StoredSettingsTest, UnknownVehicleLeavesNoPlayerVehicleAndTheRaceDoesNotSpawn) {
  store().SetString("PlayerVehicle", "NoSuchBike");
  RaceManager& race = CreateRaceManager();
  EXPECT_FALSE(race.playerCar);
  // Without a player vehicle the spawn ends with a log line: no racer is created, not even an
  // opponent, and the countdown does not begin.
  race.SpawnRacers();
  EXPECT_TRUE(log.Contains("Please add a player vehicle!"));
  EXPECT_TRUE(engine::FindComponents<moltarra::Statistics>().empty());
  EXPECT_FALSE(race.countdownRunning());
}

TEST_F(StoredSettingsTest, DamagedStoredVehicleLeavesTheScenesOwnVehicle) {
  // Loaded while the real asset root is still set, because the temporary root used below holds
  // just the broken template.
  engine::SceneObject* scenesVehicle = engine::Resources::LoadTemplate("Test/Racer");
  ASSERT_NE(scenesVehicle, nullptr);
  auto root = engine::AssetPaths::Root();
  std::filesystem::create_directories(tempDir() / "templates" / "Test");
  // The text breaks off inside the component list, so the file exists but cannot be parsed. That
  // differs from an unknown name, which leaves the race with no vehicle.
  std::ofstream(tempDir() / "templates" / "Test" / "Broken.json") << R"({"name": "Broken", "components": [)";
  engine::AssetPaths::SetRoot(tempDir());
  store().SetString("PlayerVehicle", "Broken");
  // Built by hand and not with the helper, since the scene's vehicle must be set before activation
  // triggers the load.
  engine::SceneObject* holder = engine::CreateObject("Race_Manager");
  holder->SetActive(false);
  holder->AddComponent<DataLoader>()->ResourceFolder = "Test/";
  auto* race = holder->AddComponent<RaceManager>();
  race->loadRacePreferences = true;
  race->playerCar = scenesVehicle;
  holder->SetActive(true);
  // The root is process-wide state, so it is put back before the checks, and no assertion that
  // could leave the test early stands between the switch and this line.
  engine::AssetPaths::SetRoot(root);
  EXPECT_EQ(race->playerCar.Get(), scenesVehicle);
  EXPECT_TRUE(log.Contains("The stored player vehicle \"Test/Broken\" cannot be loaded"));
}

// A race scene lists the loader after the race manager; the settings are in place as
// soon as the scene is loaded all the same.
TEST_F(StoredSettingsTest, SceneFileLoadsTheSettingsWhenTheRaceManagerIsCreated) {
  store().SetInt("Opponents", 2);
  store().SetInt("Laps", 6);
  auto result = engine::SceneFile::LoadText(
      R"({"objects": [{"name": "Race_Manager", "components": [
           {"type": "RaceManager", "loadRacePreferences": true, "totalRacers": 5},
           {"type": "DataLoader"}]}]})",
      "race scene", scene());
  ASSERT_EQ(result.errors, 0);
  ASSERT_NE(RaceManager::Instance(), nullptr);
  // The 2 stored opponents and the player make 3, which replaces the 5 in the scene text.
  EXPECT_EQ(RaceManager::Instance()->totalRacers, 3);
  EXPECT_EQ(RaceManager::Instance()->totalLaps, 6);
}

// Values a damaged or hand-edited store may hold: each is refused with one error line
// naming its key, the scene's value stays, and the race still starts with a lap to run.
class BadStoredSettingsTest : public testing_support::RaceTrackTest {};

TEST_F(BadStoredSettingsTest, EachBadValueFallsBackWithOneLineAndTheRaceStillRuns) {
  struct Case {
    const char* key;
    // Writes the bad value over the good one that the loop has stored under the same key.
    std::function<void(engine::Store&)> store;
  };
  // Each factory returns a function holding its own copy of the key pointer. The pointer stays
  // valid because the keys are string literals.
  auto text = [](const char* key) { return [key](engine::Store& s) { s.SetString(key, "three"); }; };
  auto number = [](const char* key, int value) { return [key, value](engine::Store& s) { s.SetInt(key, value); }; };
  auto fraction = [](const char* key) { return [key](engine::Store& s) { s.SetFloat(key, 2.5f); }; };
  // Adding the player to this many opponents would overflow an int, so the value has to be refused
  // before the sum is made.
  constexpr int kHuge = std::numeric_limits<int>::max();
  const std::vector<Case> cases = {
      {"Laps", text("Laps")},
      {"Laps", number("Laps", 0)},
      {"Laps", number("Laps", -3)},
      {"Laps", number("Laps", kHuge)},
      {"Laps", fraction("Laps")},
      {"Opponents", text("Opponents")},
      {"Opponents", number("Opponents", -5)},
      {"Opponents", number("Opponents", kHuge)},
      {"Opponents", fraction("Opponents")},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.key) + " case " + std::to_string(i));
    // Each case starts from a newly loaded scene, because the case before it has spawned racers
    // and run the race.
    engine::SceneManager::LoadScene("TestTrackRig");
    Frames(2);
    store().Clear();
    // Both settings get a good value first, so the one that is not damaged must still be applied.
    store().SetInt("Laps", 2);
    store().SetInt("Opponents", 2);
    c.store(store());
    // Created after the scene has loaded, so the count of errors covers this load and the race
    // that follows.
    testing_support::LogCapture log;
    race().totalLaps = 4;
    race().totalRacers = 5;
    engine::FindComponent<DataLoader>()->LoadRacePreferences();
    ASSERT_EQ(log.errors().size(), 1u) << log.text();
    EXPECT_NE(log.errors()[0].find(std::string("\"") + c.key + "\""), std::string::npos) << log.errors()[0];
    bool laps = std::string(c.key) == "Laps";
    // With bad laps the scene's 4 laps stay and the 2 opponents give 3 racers; with bad opponents
    // the 2 stored laps apply and the scene's 5 racers stay.
    EXPECT_EQ(race().totalLaps, laps ? 4 : 2);
    EXPECT_EQ(race().totalRacers, laps ? 3 : 5);

    race().StartGame();
    // Waits out the lead-in and the count, and then 1.2 s more, so that the race is surely under
    // way.
    Seconds(race().countdownDelay + race().countdownFrom + 1.2);
    EXPECT_TRUE(race().raceStarted);
    EXPECT_EQ(Racers().size(), static_cast<size_t>(race().totalRacers));
    // Still the one line from the load: starting and running the race must add no error.
    EXPECT_EQ(log.errors().size(), 1u) << log.text();
  }
}

class RaceTypeSetupTest : public testing_support::RaceTrackTest {};

TEST_F(RaceTypeSetupTest, EachRaceTypeAdaptsTheSettings) {
  struct Case {
    RaceType type;
    int racers, laps;
    int expectedRacers, expectedLaps;
  };
  // A lap knockout needs at least two racers and runs one lap fewer than it has racers: 6 racers
  // give 5 laps, and 1 racer is raised to 2 and gives 1 lap. Checkpoints run a single lap, a time
  // trial has a single racer, and the other two types keep their settings.
  for (const Case& c : std::vector<Case>{{RaceType::LapKnockout, 1, 3, 2, 1},
                                         {RaceType::LapKnockout, 6, 3, 6, 5},
                                         {RaceType::Checkpoints, 4, 7, 4, 1},
                                         {RaceType::TimeTrial, 4, 3, 1, 3},
                                         {RaceType::Circuit, 3, 4, 3, 4},
                                         {RaceType::SpeedTrap, 3, 2, 3, 2}}) {
    race()._raceType = c.type;
    race().totalRacers = c.racers;
    race().totalLaps = c.laps;
    // Set again for each case because the time trial switches it off and the cases after it expect
    // it on.
    race().enableReplay = true;
    race().InitializeRace();
    SCOPED_TRACE(std::string(RaceManager::RaceTypeName(c.type)));
    EXPECT_EQ(race().totalRacers, c.expectedRacers);
    EXPECT_EQ(race().totalLaps, c.expectedLaps);
    EXPECT_EQ(race().enableReplay, c.type != RaceType::TimeTrial);
  }
}

}  // namespace
