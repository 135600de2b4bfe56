/*
 * Builds a complete garage menu in code and checks browsing, buying, track options, settings and
 * the start of a race. A test usually fills the store first, because the menu reads ownership,
 * wallet and settings from it when it starts. Then it calls the menu's operations directly or
 * through key presses and lets a frame pass where texts, buttons and index limits need one.
 * Results are read from the menu's fields, its widgets and the store. Tests that build several
 * menus end the scene between them, so that one menu is there at a time.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <limits>
#include <memory>

#include "garage/MenuManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiImage.h"
#include "race/PlayerData.h"
#include "race/SoundManager.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using moltarra::MenuManager;
using moltarra::PlayerData;
using State = MenuManager::MenuState;
using RaceType = moltarra::RaceManager::RaceType;

// A garage with three vehicles (the first owned in the scene, one priced 1,500 and one
// free) and two tracks (the first open), every panel, text, bar and control it drives.
class MenuTest : public testing_support::EngineTest {
 protected:
  // The wallet is a static that outlives a test, so it is reset here; the menu then sets it from
  // the store.
  void SetUp() override { PlayerData::currency = 0; }

  // Puts the widget on a new object of its own, under the given parent or at the top of the scene.
  // The scene owns the object, so the returned pointer is good just until that scene ends.
  template <class T>
  T* Widget(const char* name, engine::SceneObject* parent = nullptr) {
    return engine::CreateObject(name, parent ? &parent->node() : nullptr)->AddComponent<T>();
  }

  // AddComponent creates the menu before its fields are set. They are filled in afterwards, and
  // the frame at the end runs the menu's start with everything in place. Values a test wants read
  // at the start must therefore be in the store before this call.
  void BuildMenu(bool withLoadingPanel = true) {
    engine::SceneObject* root = engine::CreateObject("Menu_Manager");
    sounds = root->AddComponent<moltarra::SoundManager>();
    menu = root->AddComponent<MenuManager>();
    menu->mainPanel = engine::CreateObject("Main Panel");
    menu->vehicleSelection = engine::CreateObject("Vehicle Selection");
    menu->trackSelection = engine::CreateObject("Track Selection");
    menu->settingsPanel = engine::CreateObject("Settings Panel");
    if (withLoadingPanel) menu->loadingPanel = engine::CreateObject("Loading Panel");
    // The loading panel starts hidden, and is tested first because it may not exist.
    if (menu->loadingPanel) menu->loadingPanel->SetActive(false);
    engine::SceneObject* panel = menu->vehicleSelection.Get();
    menu->currency = Widget<engine::ui::Text>("Currency");
    menu->vehicleName = Widget<engine::ui::Text>("Vehicle Name", panel);
    menu->vehiclePrice = Widget<engine::ui::Text>("Vehicle Price", panel);
    menu->vehicleLockedImage = Widget<engine::ui::UiImage>("Vehicle Locked", panel);
    menu->selectButton = Widget<engine::ui::Button>("Select", panel);
    menu->buyButton = Widget<engine::ui::Button>("Buy", panel);
    menu->topSpeed_StatBar = Widget<engine::ui::UiImage>("Top Speed", panel);
    menu->acceleration_StatBar = Widget<engine::ui::UiImage>("Acceleration", panel);
    menu->handling_StatBar = Widget<engine::ui::UiImage>("Handling", panel);
    menu->braking_StatBar = Widget<engine::ui::UiImage>("Braking", panel);
    panel = menu->trackSelection.Get();
    menu->trackpanelImage = Widget<engine::ui::UiImage>("Track Picture", panel);
    menu->trackLockedImage = Widget<engine::ui::UiImage>("Track Locked", panel);
    menu->trackNameText = Widget<engine::ui::Text>("Track Name", panel);
    menu->trackRaceType = Widget<engine::ui::Text>("Race Type", panel);
    menu->trackLaps = Widget<engine::ui::Text>("Laps", panel);
    menu->trackOpponents = Widget<engine::ui::Text>("Opponents", panel);
    menu->trackBestTime = Widget<engine::ui::Text>("Best Time", panel);
    menu->raceButton = Widget<engine::ui::Button>("Race", panel);
    panel = menu->settingsPanel.Get();
    menu->playerNameField = Widget<engine::ui::InputField>("Player Name", panel);
    // The name shown as long as the store has none.
    menu->playerNameField->text = "You";
    menu->soundVolumeSlider = Widget<engine::ui::Slider>("Volume", panel);
    menu->touchToggle = Widget<engine::ui::Toggle>("Touch", panel);
    menu->tiltToggle = Widget<engine::ui::Toggle>("Tilt", panel);
    // Both start off, so a toggle found on later was switched on by the menu.
    menu->touchToggle->isOn = menu->tiltToggle->isOn = false;
    if (menu->loadingPanel) {
      menu->loadPercentageBar = Widget<engine::ui::UiImage>("Bar", menu->loadingPanel.Get());
      menu->loadPercentageText = Widget<engine::ui::Text>("Percentage", menu->loadingPanel.Get());
    }
    // The last numbers are top speed, acceleration, handling and braking on a scale to 100; 50
    // fills half a bar.
    menu->menuVehicles = {Vehicle("Bike", "Bike", 0, true, {100, 50, 25, 0}),
                          Vehicle("Bike R", "Bike R", 1500, false, {80, 80, 80, 80}),
                          Vehicle("Freebie", "Free Bike", 0, false, {10, 20, 30, 40})};
    menu->raceTracks = {Track("Harbour", "Harbour", RaceType::Circuit, true),
                        Track("Twisty", "Twisty", RaceType::TimeTrial, false)};
    Frames(1);
  }

  MenuManager::MenuVehicle Vehicle(const char* name, const char* resource, int price, bool owned,
                                   std::array<float, 4> stats) {
    MenuManager::MenuVehicle v;
    v.name = name;
    // The two names have different uses: ownership is stored under the name, while the chosen
    // vehicle is stored for the race under the resource name. Freebie has different texts for them
    // so that a mix-up shows.
    v.resourceName = resource;
    v.price = price;
    v.unlocked = owned;
    v.vehicle = engine::CreateObject(std::string(name) + " Model");
    // The resting angle. The showroom test expects a vehicle to come back to these 30 degrees.
    v.vehicle->node().SetEuler({0, 30, 0});
    v.topSpeed = stats[0];
    v.acceleration = stats[1];
    v.handling = stats[2];
    v.braking = stats[3];
    return v;
  }

  static MenuManager::RaceTracks Track(const char* name, const char* scene, RaceType type, bool open) {
    // Laps and opponents keep their defaults, 3 and 4, from which the tests below count.
    MenuManager::RaceTracks t;
    t.trackName = name;
    t.sceneName = scene;
    t.raceType = type;
    t.unlocked = open;
    return t;
  }

  // Presses a key for one frame, as a player would.
  void PressKey(const char* key) {
    engine::Input::Current().LoadScriptText(std::string("0 key press ") + key);
    // The second frame makes sure that a step past the end of a list has been clamped before a
    // test looks at the index.
    Frames(2);
  }

  // Ends the menu's scene, as leaving it does.
  void ClearScene() {
    // The menu and its widgets are destroyed with the scene, so the pointers kept by the fixture
    // must not be used again until BuildMenu has set them anew.
    engine().RequestSceneSwitch("Empty", [](engine::Scene&) {});
    Frames(1);
  }

  // The flags come in the order main, vehicles, tracks, settings, loading, which the expected
  // lists below follow.
  std::vector<bool> PanelsShown() const {
    std::vector<bool> shown;
    for (const auto* panel : {&menu->mainPanel, &menu->vehicleSelection, &menu->trackSelection, &menu->settingsPanel,
                              &menu->loadingPanel}) {
      // A panel that was never set counts as hidden; testing the reference first also keeps the
      // call off an empty one.
      shown.push_back(*panel && (*panel)->activeOwn());
    }
    return shown;
  }

  // Both belong to the scene and are replaced by each BuildMenu.
  MenuManager* menu = nullptr;
  moltarra::SoundManager* sounds = nullptr;
};

TEST_F(MenuTest, EachOperationLeadsToItsStateAndShowsOnlyItsPanel) {
  BuildMenu();
  using Operation = void (MenuManager::*)();
  struct Case {
    State from;
    Operation operation;
    State to;
    std::vector<bool> panels;  // main, vehicles, tracks, settings, loading
  };
  // Back leads to the main panel from the three selection and settings panels, but changes nothing
  // once loading has begun, as the last row shows.
  const Case cases[] = {
      {State::Main, &MenuManager::ToVehicleSelection, State::VehicleSelection, {false, true, false, false, false}},
      {State::Main, &MenuManager::ToTrackSelection, State::TrackSelection, {false, false, true, false, false}},
      {State::Main, &MenuManager::ToSettings, State::_Settings, {false, false, false, true, false}},
      {State::VehicleSelection, &MenuManager::Back, State::Main, {true, false, false, false, false}},
      {State::VehicleSelection, &MenuManager::SelectVehicle, State::Main, {true, false, false, false, false}},
      {State::TrackSelection, &MenuManager::Back, State::Main, {true, false, false, false, false}},
      {State::_Settings, &MenuManager::Back, State::Main, {true, false, false, false, false}},
      {State::TrackSelection, &MenuManager::LoadTrack, State::Loading, {false, false, false, false, true}},
      {State::Loading, &MenuManager::Back, State::Loading, {false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::EnumName(c.from)) + " -> " + std::string(engine::EnumName(c.to)));
    // Sets the state directly, so a row does not depend on where the row before it ended. No frame
    // passes in the loop, so the load requested by LoadTrack cannot replace the scene under the
    // remaining rows.
    menu->menuState = c.from;
    menu->UpdateUIPanels();
    // The count is taken first, because a "Button" left by an earlier row would otherwise satisfy
    // the check on the last sound.
    size_t soundsBefore = sounds->playedSounds().size();
    (menu->*c.operation)();
    EXPECT_EQ(menu->menuState, c.to);
    EXPECT_EQ(PanelsShown(), c.panels);
    if (c.operation != &MenuManager::LoadTrack) {
      ASSERT_GT(sounds->playedSounds().size(), soundsBefore);
      EXPECT_EQ(sounds->playedSounds().back().name, "Button");
    }
  }
  // None of the Back calls above may have asked to quit, not even the one made while loading.
  EXPECT_FALSE(engine().quitRequested());
  menu->menuState = State::Main;
  menu->Back();
  EXPECT_TRUE(engine().quitRequested()) << "Back on the main panel leaves the game";
}

TEST_F(MenuTest, ArrowKeysBrowseWithoutWrappingAndEscapeGoesBack) {
  BuildMenu();
  PressKey("RightArrow");
  EXPECT_EQ(menu->browsedVehicle(), 0) << "on the main panel the arrows browse nothing";
  menu->ToVehicleSelection();
  PressKey("LeftArrow");
  EXPECT_EQ(menu->browsedVehicle(), 0);
  // More presses than vehicles: the index stops at 2, the last of three, instead of going round to
  // 0.
  for (int i = 0; i < 5; ++i) PressKey("RightArrow");
  EXPECT_EQ(menu->browsedVehicle(), 2);
  EXPECT_FALSE(menu->menuVehicles[0].vehicle->activeOwn());
  EXPECT_TRUE(menu->menuVehicles[2].vehicle->activeOwn()) << "only the browsed vehicle stands in the showroom";
  PressKey("Escape");
  EXPECT_EQ(menu->menuState, State::Main);
  // With nothing selected, the index falls back from 2 to the stored choice, which is the first
  // vehicle here.
  EXPECT_EQ(menu->browsedVehicle(), 0) << "leaving without choosing forgets the browsing";

  menu->ToTrackSelection();
  PressKey("RightArrow");
  PressKey("RightArrow");
  // Two steps from track 0 would give 2; with two tracks the index is held at 1.
  EXPECT_EQ(menu->currentTrack(), 1);
  PressKey("LeftArrow");
  PressKey("LeftArrow");
  EXPECT_EQ(menu->currentTrack(), 0);
}

TEST_F(MenuTest, ShowroomTurnsTheBrowsedVehicleAndRestsTheOthers) {
  BuildMenu();
  menu->rotateSpeed = 30;
  menu->ToVehicleSelection();
  Seconds(1.0);
  // The tolerance of one degree allows for the turning being added up frame by frame.
  EXPECT_NEAR(menu->menuVehicles[0].vehicle->node().euler().y, 60, 1.0) << "30 degrees a second from 30";
  menu->Next();
  Frames(1);
  EXPECT_NEAR(menu->menuVehicles[0].vehicle->node().euler().y, 30, 0.01) << "back at rest once not browsed";
  menu->shouldRotateVehicle = false;
  // Measured after the switch is off, because this vehicle has already turned a little in the
  // frame in which it was browsed.
  float standing = menu->menuVehicles[1].vehicle->node().euler().y;
  Seconds(0.5);
  EXPECT_NEAR(menu->menuVehicles[1].vehicle->node().euler().y, standing, 0.01);
}

TEST_F(MenuTest, SelectingStoresTheBrowsedVehicleAndItIsBrowsedNextTime) {
  // Marks the vehicle as owned before the menu starts; selecting a vehicle that is not owned would
  // leave the stored choice alone.
  store().SetInt("Bike R", 1);
  BuildMenu();
  menu->ToVehicleSelection();
  menu->Next();
  Frames(1);
  menu->SelectVehicle();
  EXPECT_EQ(store().GetInt("PlayerVehicleIndex"), 1);
  EXPECT_EQ(menu->menuState, State::Main);
  menu->ToVehicleSelection();
  menu->Next();
  Frames(1);
  menu->Back();
  // Browsing went on to 2 and was left without selecting, so it returns to the stored 1 and not to
  // 0.
  EXPECT_EQ(menu->browsedVehicle(), 1);
  EXPECT_EQ(menu->LoadVehicleIndex(), 1);
}

TEST_F(MenuTest, VehiclePanelShowsStatsPriceLockAndOneOfBuyOrSelect) {
  BuildMenu();
  menu->ToVehicleSelection();
  Frames(1);
  // Nothing is stored, so the wallet holds the starting amount.
  EXPECT_EQ(menu->currency->text, "$ 5,000");
  EXPECT_EQ(menu->vehicleName->text, "Bike");
  // The bars show the stats divided by 100: 100, 50, 25 and 0 become 1, 0.5, 0.25 and 0.
  EXPECT_FLOAT_EQ(menu->topSpeed_StatBar->fillAmount, 1.0f);
  EXPECT_FLOAT_EQ(menu->acceleration_StatBar->fillAmount, 0.5f);
  EXPECT_FLOAT_EQ(menu->handling_StatBar->fillAmount, 0.25f);
  EXPECT_FLOAT_EQ(menu->braking_StatBar->fillAmount, 0.0f);
  EXPECT_TRUE(menu->selectButton->object().activeOwn());
  EXPECT_FALSE(menu->buyButton->object().activeOwn());
  // The lock is shown and hidden by enabling the image component, whereas the two buttons have
  // their whole objects switched.
  EXPECT_FALSE(menu->vehicleLockedImage->enabled());
  // An owned vehicle has no price to show.
  EXPECT_EQ(menu->vehiclePrice->text, "");
  menu->Next();
  Frames(1);
  EXPECT_EQ(menu->vehicleName->text, "Bike R");
  EXPECT_EQ(menu->vehiclePrice->text, "$ 1,500");
  EXPECT_FALSE(menu->selectButton->object().activeOwn());
  EXPECT_TRUE(menu->buyButton->object().activeOwn());
  EXPECT_TRUE(menu->vehicleLockedImage->enabled());
}

TEST_F(MenuTest, BuyingTakesThePriceOnlyWhenTheWalletHoldsItAndOnlyOnce) {
  struct Case {
    const char* what;
    int wallet;
    int vehicle;  // index into the fixture's vehicles
    int walletAfter;
    bool owned;
    bool refusedLine;
  };
  // The rows sit on both sides of the limit: a wallet of 1500 pays 1500 and ends at 0, while 1499
  // is refused and stays whole. A price of 0 can be paid from an empty wallet, and buying the
  // owned Bike again takes nothing.
  const Case cases[] = {
      {"enough", 5000, 1, 3500, true, false},        {"exactly the price", 1500, 1, 0, true, false},
      {"short by one", 1499, 1, 1499, false, true},  {"free", 0, 2, 0, true, false},
      {"already owned", 5000, 0, 5000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ownership bought in one row is stored, so without this the next row would start with the
    // vehicle already unlocked.
    store().Clear();
    store().SetInt("Currency", c.wallet);
    BuildMenu();
    menu->ToVehicleSelection();
    // Steps without frames in between; the frame after the loop brings the panel up to date.
    for (int i = 0; i < c.vehicle; ++i) menu->Next();
    Frames(1);
    testing_support::LogCapture log;
    size_t soundsBefore = sounds->playedSounds().size();
    menu->BuyVehicle();
    EXPECT_EQ(PlayerData::currency, c.walletAfter);
    EXPECT_EQ(store().GetInt("Currency"), c.walletAfter);
    EXPECT_EQ(menu->menuVehicles[static_cast<size_t>(c.vehicle)].unlocked, c.owned);
    // Ownership is stored as 1 under the vehicle's name. A key that was never written reads as 0.
    EXPECT_EQ(store().GetInt(menu->menuVehicles[static_cast<size_t>(c.vehicle)].name), c.owned ? 1 : 0);
    EXPECT_EQ(log.Contains("You don't have enough currency to buy this vehicle!"), c.refusedLine);
    EXPECT_EQ(sounds->playedSounds().size(), soundsBefore) << "buying plays no sound of its own";
    // The buttons follow the new ownership in the next frame, not inside BuyVehicle.
    Frames(1);
    EXPECT_EQ(menu->selectButton->object().activeOwn(), c.owned);
    ClearScene();
  }
}

TEST_F(MenuTest, PurchaseAndOwnershipSurviveARestart) {
  BuildMenu();
  menu->ToVehicleSelection();
  menu->Next();
  Frames(1);
  menu->BuyVehicle();
  EXPECT_EQ(PlayerData::currency, 3500);
  // The next start reads the store file afresh.
  engine::Store reopened(store().file());
  engine::Store::SetCurrent(&reopened);
  ClearScene();
  // Zeroed, so the 3500 below can come from nowhere but the file.
  PlayerData::currency = 0;
  BuildMenu();
  EXPECT_EQ(PlayerData::currency, 3500);
  EXPECT_TRUE(menu->menuVehicles[1].unlocked);
  EXPECT_FALSE(menu->menuVehicles[2].unlocked);
  // The current store is set by pointer, so it must go back to the fixture's store before the
  // local one is destroyed.
  engine::Store::SetCurrent(&store());
}

TEST_F(MenuTest, AVehicleOrTrackWhoseStoredKeyIsDamagedStaysOwned) {
  // A store file of a player who bought Bike R and opened Twisty, both keys damaged since.
  const std::filesystem::path file = tempDir() / "damaged.db";
  {
    // Lives in a block of its own, so the store is closed before the file is changed directly
    // through SQLite.
    engine::Store saved(file);
    saved.SetInt("Bike R", 1);
    saved.SetInt("Twisty", 1);
    saved.SetInt("Currency", 700);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Two sorts of damage: one row gets a text where a number was stored, the other keeps its value
  // but gets a different kind.
  EXPECT_EQ(sqlite3_exec(db,
                         "UPDATE settings SET value = 'yes' WHERE key = 'Bike R';"
                         "UPDATE settings SET kind = 9 WHERE key = 'Twisty';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  testing_support::LogCapture log;
  // Held by pointer so that it can be closed in mid-test, after the scene using it has ended and
  // before the file is opened again.
  auto damaged = std::make_unique<engine::Store>(file);
  engine::Store::SetCurrent(damaged.get());
  BuildMenu();
  EXPECT_TRUE(menu->menuVehicles[1].unlocked);
  EXPECT_TRUE(menu->raceTracks[1].unlocked);
  EXPECT_FALSE(menu->menuVehicles[2].unlocked) << "a key never stored is not owned";
  EXPECT_EQ(PlayerData::currency, 700);
  ClearScene();
  damaged.reset();

  // Drops the messages of the first opening, so an error found below must come from the second.
  // None is expected, because the first run has written both keys back in good order.
  log.Clear();
  engine::Store reopened(file);
  EXPECT_TRUE(log.errors().empty()) << "both keys are whole again: " << log.text();
  EXPECT_EQ(reopened.GetInt("Bike R"), 1);
  EXPECT_EQ(reopened.GetInt("Twisty"), 1);
  engine::Store::SetCurrent(&store());
}

TEST_F(MenuTest, OwnershipIsTheSceneFlagOrTheStoredOneAndClearingKeepsIt) {
  store().SetInt("Twisty", 1);
  store().SetInt("PlayerVehicleIndex", 2);
  store().SetInt("Currency", 100);
  BuildMenu();
  EXPECT_TRUE(menu->raceTracks[1].unlocked) << "opened by a race won before";
  EXPECT_EQ(store().GetInt("Bike"), 1) << "owned in the scene, so stored as owned";
  // Takes away the stored key alone. The scene flag still says owned, so the check writes the key
  // again.
  store().Remove("Bike");
  menu->CheckUnlockState();
  EXPECT_EQ(store().GetInt("Bike"), 1);
  EXPECT_TRUE(menu->menuVehicles[0].unlocked);

  // Resets the wallet and the choice of vehicle, but stores again what the menu holds as unlocked.
  // Twisty and Bike keep their keys, and Bike R, which was never owned, gets none.
  menu->ClearData();
  EXPECT_EQ(PlayerData::currency, PlayerData::startingCurrency);
  EXPECT_EQ(store().GetInt("Twisty"), 1) << "the menu still shows it open";
  EXPECT_EQ(store().GetInt("Bike"), 1);
  EXPECT_FALSE(store().Has("Bike R"));
  EXPECT_EQ(menu->LoadVehicleIndex(), 0);
}

TEST_F(MenuTest, LapsAndOpponentsStayWithinTheirBoundsPerTrack) {
  BuildMenu();
  menu->ToTrackSelection();
  struct Case {
    int laps, opponents;
    int lapStep, opponentStep;
    int lapsAfter, opponentsAfter;
  };
  // Laps stay within 1 to 1000 and opponents within 0 to 5. Large steps stop at the bound: 3 laps
  // minus 5 gives 1, and 4 opponents plus 5 gives 5.
  const Case cases[] = {{1, 0, -1, -1, 1, 0},
                        {1000, 5, 1, 1, 1000, 5},
                        {3, 4, 1, -1, 4, 3},
                        {3, 4, -5, 5, 1, 5},
                        {999, 1, 1, -1, 1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.laps) + " laps " + std::to_string(c.opponents) + " opponents");
    menu->raceTracks[0].laps = c.laps;
    menu->raceTracks[0].opponents = c.opponents;
    menu->AddLaps(c.lapStep);
    menu->AddOpponent(c.opponentStep);
    // The texts are written in the frame, so they are compared after it.
    Frames(1);
    EXPECT_EQ(menu->raceTracks[0].laps, c.lapsAfter);
    EXPECT_EQ(menu->raceTracks[0].opponents, c.opponentsAfter);
    EXPECT_EQ(menu->trackLaps->text, std::to_string(c.lapsAfter));
    EXPECT_EQ(menu->trackOpponents->text, std::to_string(c.opponentsAfter));
  }
  EXPECT_EQ(menu->raceTracks[1].laps, 3) << "the other track keeps its own counts";
}

TEST_F(MenuTest, APressRightAfterAStepPastEitherEndActsOnTheTrackShown) {
  // The arrow keys step in the menu's frame; the panel's buttons are pressed at the start of the
  // next one, before the frame's clamp brings the index back.
  BuildMenu();
  // Unlocked by hand, since LoadTrack refuses a closed track.
  menu->raceTracks[1].unlocked = true;
  menu->ToTrackSelection();
  menu->Next();
  Frames(1);
  menu->Next();  // past the last track
  // The index stands at 2 of two tracks when this runs. Without a clamp of its own the call would
  // reach past the end of the list; it must act on track 1 instead.
  menu->AddLaps(1);
  menu->AddOpponent(-1);
  menu->AddRaceType(1);
  EXPECT_EQ(menu->raceTracks[1].laps, 4);
  EXPECT_EQ(menu->raceTracks[1].opponents, 3);
  // The race type counter starts at 1, so one step gives 2, which is LapKnockout.
  EXPECT_EQ(menu->raceTracks[1].raceType, RaceType::LapKnockout);
  menu->LoadTrack();
  EXPECT_EQ(store().GetInt("Laps"), 4);
  EXPECT_EQ(store().GetInt("Opponents"), 3);
  Frames(1);
  ClearScene();

  BuildMenu();
  menu->ToTrackSelection();
  menu->Prev();  // before the first track
  // Here the index is below zero, and the change has to land on track 0.
  menu->AddLaps(1);
  EXPECT_EQ(menu->raceTracks[0].laps, 4);
  menu->Prev();
  // LoadTrack faces the same index before the first track, and must store the settings of track 0.
  menu->LoadTrack();
  EXPECT_EQ(store().GetInt("Laps"), 4);
}

TEST_F(MenuTest, RaceTypeFollowsOneCounterForTheWholeMenu) {
  BuildMenu();
  menu->ToTrackSelection();
  menu->Next();  // Twisty, a time trial in the scene
  Frames(1);
  EXPECT_EQ(menu->trackRaceType->text, "Time Trial");
  // The step is made from the menu's counter, not from the time trial the track had.
  menu->AddRaceType(1);
  Frames(1);
  EXPECT_EQ(menu->raceTracks[1].raceType, RaceType::LapKnockout) << "counter 1 -> 2, whatever the track had";
  EXPECT_EQ(menu->trackRaceType->text, "Lap Knockout");
  // Takes the counter from 2 to 5, the last race type.
  for (int i = 0; i < 3; ++i) menu->AddRaceType(1);
  Frames(1);
  EXPECT_EQ(menu->raceTracks[1].raceType, RaceType::Checkpoints);
  menu->AddRaceType(1);
  // The counter may stand one past the end until the next frame brings it back to 5; the track's
  // type does not change meanwhile.
  EXPECT_EQ(menu->raceTypeCounter(), 6);
  Frames(1);
  EXPECT_EQ(menu->raceTypeCounter(), 5);
  EXPECT_EQ(menu->raceTracks[1].raceType, RaceType::Checkpoints);
  menu->Prev();
  // From 5 down to 4, which is SpeedTrap, although this track was a circuit and had never been
  // changed.
  menu->AddRaceType(-1);
  EXPECT_EQ(menu->raceTracks[0].raceType, RaceType::SpeedTrap) << "the counter goes on from where it was";
}

TEST_F(MenuTest, TrackPanelShowsPictureBestTimeAndOpensTheRaceOnlyForAnOpenTrack) {
  // Best times are kept as ready-made text, under a key that ends in the track's name.
  store().SetString("BestTimeHarbour", "01:25:72");
  BuildMenu();
  menu->ToTrackSelection();
  Frames(1);
  EXPECT_EQ(menu->trackNameText->text, "Harbour");
  EXPECT_EQ(menu->trackBestTime->text, "01:25:72");
  EXPECT_TRUE(menu->raceButton->interactable);
  EXPECT_FALSE(menu->trackLockedImage->enabled());
  menu->Next();
  Frames(1);
  EXPECT_EQ(menu->trackBestTime->text, "--:--:--") << "never raced: the time the race shows before a lap";
  EXPECT_FALSE(menu->raceButton->interactable);
  EXPECT_TRUE(menu->trackLockedImage->enabled());
  // Both ways into the race are tried, the button that cannot be pressed and the direct call.
  // Neither may change the state or store anything.
  menu->raceButton->Press();
  menu->LoadTrack();
  EXPECT_EQ(menu->menuState, State::TrackSelection) << "a closed track is not raced";
  EXPECT_FALSE(store().Has("RaceType"));
}

TEST_F(MenuTest, LoadingStoresTheRaceSettingsAndTheChosenVehicle) {
  // The free bike has to be owned before it can be selected; a price of 0 alone does not make it
  // so.
  store().SetInt("Freebie", 1);
  BuildMenu();
  store().SetInt("PlayerVehicleIndex", 0);
  menu->ToVehicleSelection();
  menu->Next();
  menu->Next();
  menu->SelectVehicle();  // the free bike, index 2
  menu->ToTrackSelection();
  menu->AddRaceType(1);
  // From the defaults of 4 opponents and 3 laps these steps give the 2 and 5 expected below.
  menu->AddOpponent(-2);
  menu->AddLaps(2);
  Frames(1);
  menu->LoadTrack();
  EXPECT_EQ(menu->menuState, State::Loading);
  // The race gets the resource name, not the "Freebie" under which the vehicle is owned.
  EXPECT_EQ(store().GetString("PlayerVehicle"), "Free Bike");
  EXPECT_EQ(store().GetString("RaceType"), "LapKnockout");
  EXPECT_EQ(store().GetInt("Opponents"), 2);
  EXPECT_EQ(store().GetInt("Laps"), 5);
  ASSERT_NE(menu->loadOperation(), nullptr);
  testing_support::LogCapture log;
  // The load is already running, so the repeated call must leave the stored settings as they are.
  menu->LoadTrack();
  EXPECT_EQ(store().GetInt("Laps"), 5) << "a second press while loading does nothing";
}

TEST_F(MenuTest, ATrackWithoutItsRaceSceneStaysOnTheTrackPanel) {
  BuildMenu();
  menu->raceTracks[0].sceneName = "No Such Scene";
  menu->ToTrackSelection();
  Frames(1);
  testing_support::LogCapture log;
  menu->LoadTrack();
  EXPECT_EQ(menu->menuState, State::TrackSelection);
  EXPECT_TRUE(log.Contains("Track \"Harbour\" has no race scene \"No Such Scene\"")) << log.text();
  // The scene is looked for before anything is stored, so a failed start leaves no half-written
  // race settings.
  EXPECT_FALSE(store().Has("RaceType"));
  EXPECT_EQ(menu->loadOperation(), nullptr);
}

TEST_F(MenuTest, BrowsingWithoutSelectingLoadsTheStoredVehicle) {
  store().SetInt("Bike R", 1);
  BuildMenu();
  menu->ToVehicleSelection();
  menu->Next();
  Frames(1);
  menu->Back();
  menu->ToTrackSelection();
  menu->LoadTrack();
  // The race takes the stored choice. Bike R was browsed and is even owned, but it was never
  // selected.
  EXPECT_EQ(store().GetString("PlayerVehicle"), "Bike");
}

TEST_F(MenuTest, AStoredChoiceOfAVehicleNotOwnedIsNeverRaced) {
  struct Case {
    int stored;
    const char* what;
  };
  // Bike R is on sale, 7 names no vehicle (the last one, the free bike, is not owned either).
  for (const Case& c : {Case{1, "a vehicle on sale"}, Case{7, "past the last vehicle"}, Case{-3, "below the first"}}) {
    store().SetInt("PlayerVehicleIndex", c.stored);
    // Starts before the menu is built, because the complaint about the stored index may already
    // come while the menu starts.
    testing_support::LogCapture log;
    BuildMenu();
    // The fallback is the first vehicle, which is owned. Clamping 7 to the last index would give
    // the free bike, which is not.
    EXPECT_EQ(menu->browsedVehicle(), 0) << c.what;
    EXPECT_EQ(menu->menuVehicles[0].vehicle->activeOwn(), true) << c.what;
    menu->ToVehicleSelection();
    Frames(1);
    EXPECT_EQ(menu->vehicleName->text, "Bike") << c.what;
    menu->Back();
    menu->ToTrackSelection();
    Frames(1);
    menu->LoadTrack();
    EXPECT_EQ(store().GetString("PlayerVehicle"), "Bike") << c.what;
    if (c.stored != -3) {
      EXPECT_TRUE(log.Contains("is not a vehicle you own")) << c.what << log.text();
    }
    ClearScene();
  }

  // Selecting a vehicle not owned (its select button is hidden) keeps the choice stored before.
  store().SetInt("PlayerVehicleIndex", 0);
  BuildMenu();
  menu->ToVehicleSelection();
  menu->Next();
  Frames(1);
  // The visible button is Buy, so this call stands for a selection arriving by some other way.
  // Nothing is stored, and browsing goes back to the stored vehicle.
  menu->SelectVehicle();
  EXPECT_EQ(store().GetInt("PlayerVehicleIndex"), 0);
  EXPECT_EQ(menu->browsedVehicle(), 0);
}

TEST_F(MenuTest, LoadingWithoutAPanelShowsNoPanel) {
  BuildMenu(false);
  menu->ToTrackSelection();
  menu->LoadTrack();
  EXPECT_EQ(menu->menuState, State::Loading);
  // A missing loading panel must not keep the others on screen or stop the load.
  EXPECT_EQ(PanelsShown(), (std::vector<bool>{false, false, false, false, false}));
}

TEST_F(MenuTest, PercentageIsTheWholePercentOfTheProgress) {
  struct Case {
    float progress;
    const char* text;
  };
  // The fraction is cut off, not rounded: 0.456 gives 45%, and 0.999 stays at 99%, so 100% appears
  // just when the load is complete.
  for (const Case& c : {Case{0.456f, "45%"}, Case{0.0f, "0%"}, Case{0.999f, "99%"}, Case{1.0f, "100%"}}) {
    EXPECT_EQ(MenuManager::LoadPercentage(c.progress), c.text) << c.progress;
  }
}

TEST_F(MenuTest, FirstStartStoresTouchSteeringAndFullVolume) {
  BuildMenu();
  // The default steering is written to the store at once, not just shown.
  EXPECT_EQ(store().GetString("MobileControlType"), "Touch");
  EXPECT_FLOAT_EQ(menu->soundVolumeSlider->value, 1.0f);
  EXPECT_TRUE(menu->touchToggle->isOn);
  EXPECT_FALSE(menu->tiltToggle->isOn);
  // With no name stored, the field keeps the text it had in the scene.
  EXPECT_EQ(menu->playerNameField->text, "You");
}

TEST_F(MenuTest, AStoredVolumeThatIsNoVolumeIsHeardAndShownAsAVolume) {
  struct Case {
    float stored, heard;
  };
  // Not a number (the store keeps a NaN as a null) reads as never set: full volume.
  for (const Case& c :
       {Case{std::numeric_limits<float>::quiet_NaN(), 1}, Case{7, 1}, Case{-2, 0}, Case{0.25f, 0.25f}}) {
    store().SetFloat("Sound", c.stored);
    // Applied before a menu exists, so the volume at the start and the one shown in the settings
    // are checked separately.
    moltarra::SoundManager::ApplyStoredVolume();
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), c.heard) << "at the start, " << c.stored;
    BuildMenu();
    menu->ToSettings();
    Frames(1);
    EXPECT_FLOAT_EQ(menu->soundVolumeSlider->value, c.heard) << c.stored;
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), c.heard) << "in the settings, " << c.stored;
    menu->Back();
    // Leaving the settings writes the corrected volume back over the bad one.
    EXPECT_FLOAT_EQ(store().GetFloat("Sound"), c.heard) << c.stored;
    ClearScene();
  }
}

TEST_F(MenuTest, StoredSettingsAreShownAndLeavingTheSettingsStoresThem) {
  struct Case {
    const char* control;
    bool touch, tilt;
  };
  // "Joystick" matches neither toggle, so both stay off and no default is chosen in its place.
  for (const Case& c : {Case{"Tilt", false, true}, Case{"Touch", true, false}, Case{"Joystick", false, false}}) {
    SCOPED_TRACE(c.control);
    store().Clear();
    store().SetString("MobileControlType", c.control);
    store().SetFloat("Sound", 0.25f);
    store().SetString("PlayerName", "Ada");
    BuildMenu();
    EXPECT_EQ(menu->touchToggle->isOn, c.touch);
    EXPECT_EQ(menu->tiltToggle->isOn, c.tilt);
    EXPECT_FLOAT_EQ(menu->soundVolumeSlider->value, 0.25f);
    EXPECT_EQ(menu->playerNameField->text, "Ada");
    ClearScene();
  }

  store().Clear();
  BuildMenu();
  menu->ToSettings();
  menu->playerNameField->SetText("Lena");
  menu->soundVolumeSlider->SetValue(0.4f);
  // The volume follows the slider in the frame, while the store is written later, by Back.
  Frames(1);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.4f) << "the volume follows the slider at once";
  EXPECT_FALSE(store().Has("PlayerName")) << "nothing is stored before leaving the panel";
  menu->tiltToggle->SetIsOn(true);
  menu->Back();
  EXPECT_EQ(store().GetString("PlayerName"), "Lena");
  EXPECT_FLOAT_EQ(store().GetFloat("Sound"), 0.4f);
  EXPECT_EQ(store().GetString("MobileControlType"), "Tilt");
  // The listener's volume is static, so it is put back to full for the tests that follow.
  engine::AudioListener::SetVolume(1);
}

TEST_F(MenuTest, SteeringTogglesActAsAPair) {
  BuildMenu();
  menu->ToSettings();
  // Switching off the active toggle is undone, as one kind of steering has to stay chosen.
  menu->touchToggle->SetIsOn(false);  // switching the active one off
  EXPECT_TRUE(menu->touchToggle->isOn);
  EXPECT_FALSE(menu->tiltToggle->isOn);
  menu->tiltToggle->SetIsOn(true);
  EXPECT_FALSE(menu->touchToggle->isOn);
  EXPECT_TRUE(menu->tiltToggle->isOn);
  // Setting it without a notice bypasses the code that keeps the pair exclusive, which leaves both
  // on until the menu's next frame settles it.
  menu->touchToggle->SetIsOnWithoutNotify(true);  // both on: touch wins in the next frame
  Frames(1);
  EXPECT_TRUE(menu->touchToggle->isOn);
  EXPECT_FALSE(menu->tiltToggle->isOn);
}

}  // namespace
