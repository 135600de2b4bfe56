/*
 * Drives the garage menu through its own buttons without a screen and checks what the race scenes
 * then do. The key-value store carries the choices from one scene to the next, so a test seeds it
 * first, loads a scene, runs a few frames and reads the components. PlayerData::currency is the
 * wallet in memory, which the tests compare with seeded amounts and rewards. The last test runs
 * the whole game as a separate process and looks only at its report and its store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "garage/MenuManager.h"
#include "hud/RaceUI.h"
#include "platform/app/QualityChooser.h"
#include "platform/core/Node.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/resources/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "race/PlayerData.h"
#include "race/RaceManager.h"
#include "shell/GameScript.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"
#include "support/GameProcess.h"
#include "support/LogCapture.h"
#include "track/RankManager.h"
#include "track/Statistics.h"
#include "vehicles/Motorbike_Controller.h"

namespace {

using moltarra::MenuManager;
using moltarra::PlayerData;
using moltarra::RaceManager;
using moltarra::Statistics;

// The shipped garage scene driven through its own buttons, then the race it loads, run
// headless to its end with the computer riding the player's bike.
class GarageTest : public testing_support::EngineTest {
 protected:
  // The wallet is static and outlives a test, so it is zeroed here to keep one test's money out of
  // the next.
  void SetUp() override { PlayerData::currency = 0; }

  // Seed the store before calling this, because the garage takes the wallet it shows from there.
  // Loading also has to leave the log free of errors.
  MenuManager& OpenGarage() {
    testing_support::LogCapture log;
    engine::SceneManager::LoadScene("Menu");
    Frames(2);
    EXPECT_TRUE(log.errors().empty()) << log.text();
    auto* menu = engine::FindComponent<MenuManager>();
    EXPECT_NE(menu, nullptr);
    return *menu;
  }

  // Presses the button of the object at `path` (names from the menu's canvas down).
  static void Press(std::string_view path) {
    // The path is looked up again on each press. A failed ASSERT returns from this helper only, so
    // the calling test carries on with its next line.
    engine::Node* node = engine::Find("Canvas")->node().Find(path);
    ASSERT_NE(node, nullptr) << path;
    auto* button = node->object().GetComponent<engine::ui::Button>();
    ASSERT_NE(button, nullptr) << path;
    button->Press();
  }
};

TEST_F(GarageTest, ChosenTrackTypeOpponentsBikeAndNameAreRacedToTheEnd) {
  // The wallet is followed through the whole test: 10,000 here, 4,000 once the second vehicle is
  // bought, and 6,000 if the player then wins.
  store().SetInt("Currency", 10000);
  store().SetInt("Twisty", 1);  // opened by a win on the first track
  store().Save();
  MenuManager& menu = OpenGarage();
  EXPECT_EQ(menu.currency->text, "$ 10,000");

  Press("Main Panel/Main Card/Vehicles Button");
  Press("Vehicle Selection/Next");
  // The shown texts are read a frame after the press, which gives the menu an update in which to
  // redraw them.
  Frames(1);
  EXPECT_EQ(menu.vehicleName->text, "Vexl R");
  Press("Vehicle Selection/Vehicle Card/Buy Button");
  Frames(1);
  EXPECT_EQ(PlayerData::currency, 4000);
  Press("Vehicle Selection/Vehicle Card/Select Button");
  // No frame runs between the press and this check, so the menu must change state within the press
  // itself.
  EXPECT_EQ(menu.menuState, MenuManager::MenuState::Main);

  Press("Main Panel/Main Card/Settings Button");
  menu.playerNameField->SetText("Ada");
  Press("Settings Panel/Settings Card/Back Button");

  Press("Main Panel/Main Card/Tracks Button");
  Press("Track Selection/Next");
  Frames(1);
  EXPECT_EQ(menu.trackNameText->text, "Twisty");
  Press("Track Selection/Race Card/Race Type/Up");
  Press("Track Selection/Race Card/Opponents/Down");
  Press("Track Selection/Race Card/Opponents/Down");
  Frames(1);
  EXPECT_EQ(menu.trackRaceType->text, "Lap Knockout");
  EXPECT_EQ(menu.trackOpponents->text, "2");
  Press("Track Selection/Race Card/Race Button");
  EXPECT_EQ(menu.menuState, MenuManager::MenuState::Loading);

  // Both widgets belong to the menu scene, which is replaced while the loop below runs. They are
  // held as Refs and tested before each use for that reason.
  engine::Ref<engine::ui::UiImage> bar = menu.loadPercentageBar;
  engine::Ref<engine::ui::Text> percentage = menu.loadPercentageText;
  // Starting below zero lets an empty bar pass the first comparison. If no bar is ever seen, the
  // value stays at -1 and the check for a full bar fails.
  float lastFill = -1;
  std::string lastPercentage;
  // The limit of 20 frames ends the wait if the load never completes, and the ASSERT after the
  // loop then reports it. Bar and text are read before each frame, so the last values kept are
  // those from just before the scene changes.
  for (int i = 0; i < 20 && engine::SceneManager::activeSceneName() != "Twisty"; ++i) {
    if (bar) {
      EXPECT_GE(bar->fillAmount, lastFill) << "the bar never goes back";
      lastFill = bar->fillAmount;
    }
    if (percentage) lastPercentage = percentage->text;
    Frames(1);
  }
  ASSERT_EQ(engine::SceneManager::activeSceneName(), "Twisty");
  EXPECT_EQ(lastFill, 1.0f) << "the bar is full before the race comes in";
  EXPECT_EQ(lastPercentage, "100%");
  Frames(2);

  RaceManager* race = RaceManager::Instance();
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->_raceType, RaceManager::RaceType::LapKnockout);
  // Two opponents and the player make three racers.
  EXPECT_EQ(race->totalRacers, 3);
  EXPECT_EQ(race->totalLaps, 2) << "three racers knock out one a lap";
  EXPECT_EQ(race->playerName, "Ada");
  ASSERT_NE(race->playerCar, nullptr);
  EXPECT_EQ(race->playerCar->name(), "Vexl R");
  std::vector<engine::Ref<Statistics>> racers;
  for (Statistics* racer : engine::FindComponents<Statistics>()) {
    racers.emplace_back(racer);
    if (racer->isPlayer()) {
      EXPECT_EQ(racer->object().name(), "Ada");
      // The player's own racer is handed to the computer, so the race can finish with no input.
      racer->AIMode();
    }
  }
  ASSERT_EQ(racers.size(), 3u) << "the race started by itself with the chosen field";

  int knockouts = 0;
  // The limit is 600 seconds on the engine's clock, so a race that stalls fails the check below
  // and does not hang the test.
  const double end = engine().time().time() + 600;
  while (engine().time().time() < end) {
    Frames(1);
    // The count starts afresh each frame because knockedOut stays set. Adding to the old count
    // would turn one racer out for two frames into two knockouts.
    knockouts = 0;
    for (const auto& racer : racers) knockouts += racer && racer->knockedOut ? 1 : 0;
    if (knockouts == 2) break;
  }
  EXPECT_EQ(knockouts, 2) << "the race ran to its end";
  const Statistics* winner = nullptr;
  for (const auto& racer : racers) {
    // With two of the three racers out, a single one is left to match here.
    if (racer && !racer->knockedOut) winner = racer.Get();
  }
  ASSERT_NE(winner, nullptr);
  EXPECT_EQ(winner->rank, 1);
  // The computer rides the player's bike and may win or lose, so both outcomes are accepted and
  // each has its own checks on the wallet.
  if (winner->isPlayer()) {
    EXPECT_EQ(PlayerData::currency, 4000 + 2000) << "the first place on Twisty pays 2,000";
    EXPECT_EQ(store().GetInt("Fast"), 1) << "and opens the next track";
  } else {
    EXPECT_TRUE(race->raceKO);
    EXPECT_EQ(PlayerData::currency, 4000) << "a knocked-out player is paid nothing";
  }
}

// CLEAR DATA takes the wallet and the best times: its first press only asks, and the ask runs
// out unless the button is pressed again.
TEST_F(GarageTest, ClearDataAsksForASecondPressBeforeItClears) {
  store().SetInt("Currency", 12000);
  store().SetString("BestTimeHarbour", "01:27:23");
  store().Save();
  MenuManager& menu = OpenGarage();
  Press("Main Panel/Main Card/Settings Button");
  engine::Ref<engine::ui::Text> caption = menu.clearDataText;
  ASSERT_TRUE(caption);
  const char* clear = "Settings Panel/Settings Card/Clear Button";

  Press(clear);
  Frames(1);
  EXPECT_EQ(caption->text, "TAP AGAIN");
  EXPECT_EQ(PlayerData::currency, 12000) << "one press clears nothing";
  // Waiting half a second beyond the confirm time makes sure the ask has lapsed, so the next press
  // counts as a first one again.
  Seconds(MenuManager::kClearDataConfirmSeconds + 0.5);
  EXPECT_EQ(caption->text, "CLEAR DATA") << "the ask ran out";
  // This press opens a new ask, and going back and returning must cancel it. If the ask survived,
  // the press after the return would be the second one and would clear the data.
  Press(clear);
  Frames(1);
  Press("Settings Panel/Settings Card/Back Button");
  Press("Main Panel/Main Card/Settings Button");
  Press(clear);
  Frames(1);
  EXPECT_EQ(PlayerData::currency, 12000) << "leaving the settings forgets the ask";
  EXPECT_TRUE(store().Has("BestTimeHarbour"));

  // The press just before this one opened an ask a single frame ago, so this one confirms it.
  Press(clear);
  Frames(1);
  // Clearing puts the wallet back to the starting amount, which is what a new player has.
  EXPECT_EQ(PlayerData::currency, PlayerData::startingCurrency);
  EXPECT_FALSE(store().Has("BestTimeHarbour"));
  EXPECT_EQ(caption->text, "CLEAR DATA");
}

TEST_F(GarageTest, EveryShippedTrackSceneRacesItsOwnTrackWithTheStoredSettings) {
  for (const char* track : {"Harbour", "Twisty", "Fast", "Hills"}) {
    SCOPED_TRACE(track);
    // The settings are written again for each track, so every pass starts from the same choice
    // whatever the previous race stored.
    store().SetString("RaceType", "Circuit");
    store().SetInt("Opponents", 1);
    store().SetInt("Laps", 1);
    store().SetString("PlayerName", "Ada");
    store().SetString("PlayerVehicle", "Hatch");
    store().Save();
    // A new capture for each track keeps the messages of earlier tracks from satisfying or failing
    // these checks.
    testing_support::LogCapture log;
    engine::SceneManager::LoadScene(track);
    Frames(3);
    EXPECT_TRUE(log.errors().empty()) << log.text();
    EXPECT_TRUE(log.Contains(std::string("Track \"") + track + "\" built")) << log.text();
    RaceManager* race = RaceManager::Instance();
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->totalLaps, 1);
    // One stored opponent and the player make two.
    EXPECT_EQ(race->racersPlaced(), 2);
    EXPECT_EQ(race->playerName, "Ada");
    ASSERT_NE(race->playerCar, nullptr);
    EXPECT_EQ(race->playerCar->name(), "Hatch");
  }
}

// The quality row of the settings steps the drawn quality at once, between low and high, and
// keeps it for the next start.
TEST_F(GarageTest, TheQualityRowStepsTheDrawnQualityAndKeepsIt) {
  // This has to come before the garage opens, so that the row starts from a known middle value
  // with a step free on either side.
  engine::RenderSystem::Current().SetQuality(engine::RenderQuality::Medium);  // as the start chose it
  OpenGarage();
  Press("Main Panel/Main Card/Settings Button");
  Frames(1);
  auto* value = engine::Find("Canvas")->node().Find("Settings Panel/Settings Card/Quality/Value");
  ASSERT_NE(value, nullptr);
  const engine::ui::Text& shown = *value->object().GetComponent<engine::ui::Text>();
  EXPECT_EQ(shown.text, "MEDIUM");
  const char* up = "Settings Panel/Settings Card/Quality/Up";
  const char* down = "Settings Panel/Settings Card/Quality/Down";
  struct Step {
    const char* button;
    const char* shown;
    engine::RenderQuality drawn;
    const char* stored;
  };
  // The steps build on each other: medium, high, high, medium, low, low. The extra press at the
  // top must not be counted, or the first press down would still show HIGH.
  for (const Step& step :
       {Step{up, "HIGH", engine::RenderQuality::High, "high"},
        Step{up, "HIGH", engine::RenderQuality::High, "high"},  // nothing above high
        Step{down, "MEDIUM", engine::RenderQuality::Medium, "medium"},
        Step{down, "LOW", engine::RenderQuality::Low, "low"}, Step{down, "LOW", engine::RenderQuality::Low, "low"}}) {
    Press(step.button);
    Frames(1);
    EXPECT_EQ(shown.text, step.shown);
    EXPECT_EQ(engine::RenderSystem::Current().quality(), step.drawn);
    EXPECT_EQ(store().GetString(engine::QualityChooser::kStoreKey), step.stored);
  }
}

// A stored choice naming a vehicle that is not shipped (a damaged store, a vehicle since
// retired) cannot be raced: the player is told so and taken back to the garage, whose START
// stores a vehicle that is there, and the race is run with it.
TEST_F(GarageTest, AStoredVehicleThatIsNotThereSendsThePlayerBackToTheGarage) {
  store().SetInt("Currency", 2500);
  store().SetString("RaceType", "Circuit");
  store().SetInt("Opponents", 1);
  store().SetInt("Laps", 1);
  store().SetString("PlayerVehicle", "Retired Bike");
  store().Save();
  testing_support::LogCapture log;
  engine::SceneManager::LoadScene("Harbour");
  Frames(3);
  EXPECT_TRUE(log.Contains("[error] Please add a player vehicle!")) << log.text();
  RaceManager* race = RaceManager::Instance();
  ASSERT_NE(race, nullptr);
  // Nobody is placed, not even the stored opponent, when the player's vehicle is missing.
  EXPECT_EQ(race->racersPlaced(), 0);
  moltarra::RaceUI* hud = moltarra::RaceUI::Instance();
  ASSERT_TRUE(hud && hud->raceInfo);
  EXPECT_EQ(hud->raceInfo->text, "Choose your vehicle in the garage");

  // This stops half a second short of the message time, so the track scene must still be the
  // active one.
  Seconds(moltarra::RaceUI::kNoVehicleMessageSeconds - 0.5);
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "Harbour") << "the message is shown long enough to read";
  // About half a second of the message is left, which leaves some two seconds for the fade and the
  // change of scene.
  Seconds(2.5);  // the rest of the message and the fade
  ASSERT_EQ(engine::SceneManager::activeSceneName(), "Menu");
  EXPECT_EQ(PlayerData::currency, 2500) << "nothing stored is lost on the way";

  Press("Main Panel/Main Card/Tracks Button");
  // No track is picked first, so the race goes to the one the garage shows on opening, which is
  // Harbour.
  Press("Track Selection/Race Card/Race Button");
  for (int i = 0; i < 20 && engine::SceneManager::activeSceneName() != "Harbour"; ++i) Frames(1);
  ASSERT_EQ(engine::SceneManager::activeSceneName(), "Harbour");
  Frames(2);
  EXPECT_NE(store().GetString("PlayerVehicle"), "Retired Bike");
  // The manager is fetched again because the earlier pointer came from the Harbour scene that has
  // since been left.
  race = RaceManager::Instance();
  ASSERT_NE(race, nullptr);
  EXPECT_GT(race->racersPlaced(), 1) << "the race starts with the garage's vehicle and the track's field";
  engine::SceneObject* player = engine::FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_NE(player->GetComponent<Statistics>(), nullptr);
}

// The title is the one place to pick a rider and bike look; the garage's race scene is built on
// the title's scene, whose set-up starts the title at the first look again.
TEST_F(GarageTest, AGarageRaceWearsTheLookChosenOnTheTitle) {
  if (!engine::Texture::TryLoad("vexl-t3")) GTEST_SKIP() << "the looks' textures are not in the assets";
  store().SetString("RaceType", "Circuit");
  store().SetInt("Opponents", 1);
  store().SetInt("Laps", 1);
  store().SetString("PlayerVehicle", "Vexl");
  engine::SceneManager::LoadScene("Game");
  Frames(3);
  auto* title = engine::FindComponent<moltarra::GameScript>();
  ASSERT_NE(title, nullptr);
  // Looks count from zero, so two steps from the first one reach index 2, whose texture is
  // "vexl-t3".
  title->Next();
  title->Next();
  engine::SceneManager::LoadScene("Menu");
  Frames(2);
  engine::SceneManager::LoadScene("Harbour");
  Frames(3);
  engine::SceneObject* player = engine::FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  auto* bike = player->GetComponent<moltarra::Motorbike_Controller>();
  ASSERT_TRUE(bike && bike->m_Bike);
  auto* renderer = bike->m_Bike->GetComponent<engine::Renderer>();
  ASSERT_TRUE(renderer && renderer->firstMaterial() && renderer->firstMaterial()->texture);
  EXPECT_EQ(renderer->firstMaterial()->texture->name(), "vexl-t3");
  // An index of 0 here would mean that loading the race scene had put the title back to its first
  // look.
  EXPECT_EQ(moltarra::MainManager::Instance()->carIndex, 2);
}

// The garage shows the stored wallet; a race won from the title before the garage was ever
// opened in that run must add to it, not replace it with the reward.
TEST(GarageRunTest, ARaceWonBeforeTheGarageOpensAddsToTheStoredWallet) {
  testing_support::TempDir dir;
  {
    // The inner block closes this store before the game process opens the same file.
    engine::Store store(dir.path() / "settings.db");
    store.SetInt("Currency", 10000);
    store.Save();
  }
  auto report = dir.path() / "report.json";
  ASSERT_EQ(testing_support::RunGame("--headless --autopilot --scene TestTrack --seed 3 --seconds 300 --data-dir " +
                                     dir.path().string() + " --report " + report.string()),
            0);
  std::ifstream in(report);
  ASSERT_TRUE(in) << "no report written";
  auto json = nlohmann::json::parse(in);
  std::string paid = json["reward"].get<std::string>();
  // The reward is text with thousands separators, and std::stoi stops at a comma: "1,500" would be
  // read as 1.
  paid.erase(std::remove(paid.begin(), paid.end(), ','), paid.end());
  engine::Store store(dir.path() / "settings.db");
  // A reward of "1,500" must leave 11,500 in the store, and an empty one leaves 10,000. A wallet
  // replaced by the reward would hold just 1,500.
  EXPECT_EQ(store.GetInt("Currency"), 10000 + (paid.empty() ? 0 : std::stoi(paid))) << json.dump();
}

}  // namespace
