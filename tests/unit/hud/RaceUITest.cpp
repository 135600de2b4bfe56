/*
 * Runs races on the test track and compares the HUD's labels, panels, fade and gauges with the
 * state of the race, the racers and the shell. Most tests choose a race type and field through
 * StartRace, change Statistics or the race manager directly, let frames pass and then read the
 * labels. The shell supplies the words and a running flag; the HUD switches panels and hands over
 * to the result popups only while that flag is set. The parameterised suites repeat the label and
 * position plate checks over several race types.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "hud/RaceUI.h"
#include "platform/core/Node.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "shell/MainManager.h"
#include "support/LogCapture.h"
#include "support/RaceTrackFixture.h"
#include "vehicles/Motorbike_Controller.h"

namespace {

using moltarra::MainManager;
using moltarra::RaceManager;
using moltarra::RaceUI;
using moltarra::Statistics;
using RaceType = RaceManager::RaceType;

// The test track with its HUD, the shell running a race with English labels, someone watching.
class RaceUITest : public testing_support::RaceTrackTest {
 protected:
  // The words end in a space because the HUD puts the value straight after them: "Pos " and "1/4"
  // give "Pos 1/4". Without bRunning the panels would not follow pause or finish.
  void SetUp() override {
    engine().SetWatched(true);
    RaceTrackTest::SetUp();
    shell().strPos = "Pos ";
    shell().strLap = "Lap ";
    shell().strTime = "Time: ";
    shell().strWrongWay = "Wrong Way!";
    shell().bRunning = true;
  }
  // The shell is reached through a static accessor, so the flag is cleared rather than left set
  // for the next test.
  void TearDown() override { shell().bRunning = false; }
  MainManager& shell() { return *MainManager::Instance(); }
  std::string Label(const engine::Ref<engine::ui::Text>& label) { return label->text; }
  std::string Place(size_t i) { return Label(hud().raceStandings[i].racePanelRank); }
  // Type, field size and grid place must be set before the start, which uses them. Selected with
  // start rank 1 puts the player first, which is why labels can be expected to read "Pos 1/4". A
  // test that needs another player vehicle sets playerCar before calling this.
  Statistics& StartRace(RaceType type, int racers) {
    race()._raceType = type;
    race().totalRacers = racers;
    race()._playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
    race().playerStartRank = 1;
    StartGameAndCountdown();
    return *Player();
  }
  // Reads the panel's own switch, not whether its parents are active as well.
  bool Shown(const engine::Ref<engine::SceneObject>& panel) { return panel->activeOwn(); }
};

TEST_F(RaceUITest, CircuitLabelsUseTheShellsTextsAndTheLapCount) {
  StartRace(RaceType::Circuit, 4);
  Frames(2);
  EXPECT_EQ(Label(hud().rank), "Pos 1/4");
  EXPECT_EQ(Label(hud().lap), "Lap 1/3");
  // The pattern has to match the whole text. The last digits stay open because the clock is
  // running, but the tens digit of the middle group must still be 0.
  EXPECT_THAT(Label(hud().currentLapTime), testing::MatchesRegex("Current 00:0[0-9]:[0-9][0-9]"));
  EXPECT_THAT(Label(hud().totalTime), testing::MatchesRegex("Time: 00:0[0-9]:[0-9][0-9]"));
  EXPECT_EQ(Label(hud().previousLapTime), "Last --:--:--");
  EXPECT_EQ(Label(hud().bestLapTime), "Best --:--:--");
}

TEST_F(RaceUITest, TimeTrialLabelsHaveNoLapTotal) {
  StartRace(RaceType::TimeTrial, 1);
  Frames(2);
  EXPECT_EQ(Label(hud().rank), "Pos 1/1");
  EXPECT_EQ(Label(hud().lap), "Lap 1");
  EXPECT_THAT(Label(hud().totalTime), testing::StartsWith("Total "));
  EXPECT_EQ(Label(hud().previousLapTime), "Last --:--:--");
}

TEST_F(RaceUITest, CheckpointLabelsCountCheckpointsAndLeaveTheLapTimesEmpty) {
  Statistics& player = StartRace(RaceType::Checkpoints, 1);
  // Calling the trigger handler directly passes the first of two checkpoints without riding there,
  // hence "CP 1/2".
  player.HandleTriggerEntered(*player.checkpoints[0]);
  Frames(2);
  EXPECT_EQ(Label(hud().lap), "CP 1/2");
  EXPECT_THAT(Label(hud().currentLapTime), testing::MatchesRegex("Time: 00:[0-9][0-9]:[0-9][0-9]"));
  EXPECT_EQ(Label(hud().totalTime), "");
  EXPECT_EQ(Label(hud().previousLapTime), "");
  EXPECT_EQ(Label(hud().bestLapTime), "");
}

TEST_F(RaceUITest, LapTimesAndBestLapAfterTheFirstLap) {
  store().SetString("BestTimeTestTrack", "00:11:50");  // the track's own best lap
  // The smaller time belongs to another track, so a HUD that read the wrong key or took the lowest
  // stored time would show 00:09:00 and fail.
  store().SetString("BestTimeHarbour", "00:09:00");    // another track's
  Statistics& player = StartRace(RaceType::Circuit, 1);
  Frames(1);
  EXPECT_EQ(Label(hud().bestLapTime), "Best 00:11:50");
  float lap = route().Length();
  // The ride ends 2 beyond the route's length, so the line is crossed and the second lap has
  // begun.
  Ride(player, -5, lap + 2, 30);
  ASSERT_EQ(player.lap, 2);
  EXPECT_EQ(Label(hud().previousLapTime), "Last " + player.prevLapTime);
  EXPECT_EQ(Label(hud().lap), "Lap 2/3");
}

TEST_F(RaceUITest, WrongWayWarning) {
  Statistics& player = StartRace(RaceType::Circuit, 1);
  player.goingWrongway = true;
  Frames(1);
  EXPECT_EQ(Label(hud().wrongwayText), "Wrong Way!");
  player.goingWrongway = false;
  Frames(1);
  EXPECT_EQ(Label(hud().wrongwayText), "");
}

// In every race type the labels use the shell's words for the player's language.
class TurkishLabelsTest : public RaceUITest, public testing::WithParamInterface<RaceType> {
 protected:
  // The base set-up writes the English words, so it has to run first or it would overwrite these.
  void SetUp() override {
    RaceUITest::SetUp();
    shell().strPos = "Poz ";
    shell().strLap = "Tur ";
    shell().strTime = "Zaman: ";
    shell().strWrongWay = "HATALI YOL!";
  }
};

TEST_P(TurkishLabelsTest, RankLapTimeAndWrongWayAreInTurkish) {
  const RaceType type = GetParam();
  // A time trial runs with one racer and the other types with two, so the rank pattern accepts 1
  // or 2 on both sides of the slash.
  Statistics& player = StartRace(type, type == RaceType::TimeTrial ? 1 : 2);
  player.goingWrongway = true;
  Frames(1);
  EXPECT_THAT(Label(hud().rank), testing::MatchesRegex("Poz [12]/[12]"));
  EXPECT_EQ(Label(hud().wrongwayText), "HATALI YOL!");
  // With checkpoints the lap label counts checkpoints instead of laps, so the shell's time word is
  // checked there in place of its lap word.
  if (type == RaceType::Checkpoints) {
    EXPECT_THAT(Label(hud().currentLapTime), testing::StartsWith("Zaman: "));
  } else {
    EXPECT_THAT(Label(hud().lap), testing::StartsWith("Tur 1"));
  }
}

INSTANTIATE_TEST_SUITE_P(RaceTypes, TurkishLabelsTest,
                         testing::Values(RaceType::Circuit, RaceType::LapKnockout, RaceType::SpeedTrap,
                                         RaceType::TimeTrial, RaceType::Checkpoints),
                         [](const testing::TestParamInfo<RaceType>& info) {
                           // The race type's name becomes the test's suffix, so it must be unique
                           // and hold only characters GoogleTest allows in test names.
                           return std::string(RaceManager::RaceTypeName(info.param));
                         });

TEST_F(RaceUITest, LivePositionListFollowsTheRanking) {
  StartRace(RaceType::Circuit, 4);
  Seconds(1);
  auto& ranks = ranking().racerRanks;
  for (size_t i = 0; i < 4; ++i) {
    engine::SceneObject& racer = *ranks[i].racer;
    // The row order comes from the ranking and the number from the racer's own statistics, so the
    // two must agree with the HUD. A leader's row reads "1.  " and then the name.
    EXPECT_EQ(Place(i), std::to_string(racer.GetComponent<Statistics>()->rank) + ".  " + racer.name()) << i;
  }
  EXPECT_EQ(Place(4), "");  // rows beyond the racers stay empty
}

TEST_F(RaceUITest, OneRacerLeavesThePositionListEmpty) {
  StartRace(RaceType::Circuit, 1);
  Seconds(1);
  EXPECT_EQ(Place(0), "");
}

// The plate behind the live list is shown only where there is a list: never an empty box.
struct PositionsPlateCase {
  RaceType type;
  int racers;
  bool shown;
};
class PositionsPlateTest : public RaceUITest, public testing::WithParamInterface<PositionsPlateCase> {};

TEST_P(PositionsPlateTest, ThePlateShowsOnlyWithAListOnIt) {
  StartRace(GetParam().type, GetParam().racers);
  Seconds(1);
  ASSERT_TRUE(hud().positionsPanel);
  EXPECT_EQ(Shown(hud().positionsPanel), GetParam().shown);
  EXPECT_EQ(Place(0).empty(), !GetParam().shown);
}

// Circuit appears with one racer and with four, so the field size and not the race type decides
// whether the plate shows.
INSTANTIATE_TEST_SUITE_P(RaceTypes, PositionsPlateTest,
                         testing::Values(PositionsPlateCase{RaceType::TimeTrial, 1, false},
                                         PositionsPlateCase{RaceType::Circuit, 1, false},
                                         PositionsPlateCase{RaceType::Circuit, 4, true},
                                         PositionsPlateCase{RaceType::Checkpoints, 3, true}));

TEST_F(RaceUITest, SpeedTrapListsCarryTheSummedTrapSpeeds) {
  StartRace(RaceType::SpeedTrap, 2);
  // Different speeds for player and opponent reveal swapped rows. The live row ends in "   [87
  // mph]" with three spaces, the standings row in " [87 mph]" with one.
  for (Statistics* racer : Racers()) racer->speedRecord = racer->isPlayer() ? 87 : 120;
  race().raceCompleted = true;  // the standings are drawn while the shell still runs the race
  Seconds(1);
  for (size_t i = 0; i < 2; ++i) {
    engine::SceneObject& racer = *ranking().racerRanks[i].racer;
    std::string speed = racer.HasTag("Player") ? "87" : "120";
    std::string place = std::to_string(racer.GetComponent<Statistics>()->rank);
    EXPECT_EQ(Place(i), place + ".  " + racer.name() + "   [" + speed + " mph]");
    EXPECT_EQ(Label(hud().raceStandings[i].name), racer.name() + " [" + speed + " mph]");
  }
}

TEST_F(RaceUITest, EndOfRaceStandingsShowTimesKnockoutsAndRunners) {
  StartRace(RaceType::Circuit, 3);
  Seconds(0.6);
  std::vector<Statistics*> racers;
  // Racers are collected in ranking order before their states are changed, so index i here matches
  // row i: the first finished, the second still riding, the third knocked out.
  for (size_t i = 0; i < 3; ++i) racers.push_back(ranking().racerRanks[i].racer->GetComponent<Statistics>());
  racers[0]->finishedRace = true;
  racers[0]->totalRaceTime = "01:02:03";
  racers[2]->knockedOut = true;
  race().raceCompleted = true;
  Frames(1);
  const auto& rows = hud().raceStandings;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Label(rows[i].pos), std::to_string(racers[i]->rank));
    EXPECT_EQ(Label(rows[i].name), racers[i]->object().name());
  }
  EXPECT_EQ(Label(rows[0].time), "01:02:03");
  EXPECT_EQ(Label(rows[1].time), "Running...");
  EXPECT_EQ(Label(rows[2].time), "Knocked Out");
  EXPECT_EQ(Label(rows[3].name), "");
}

TEST_F(RaceUITest, PanelsFollowPauseAndResume) {
  StartRace(RaceType::Circuit, 2);
  EXPECT_TRUE(Shown(hud().racePanel));
  EXPECT_FALSE(Shown(hud().pausePanel));
  // PauseRace is a toggle: this call pauses and the next one resumes. No frame runs before the
  // checks, so the panels must switch within the call.
  race().PauseRace();
  EXPECT_FALSE(Shown(hud().racePanel));
  EXPECT_TRUE(Shown(hud().pausePanel));
  EXPECT_FALSE(Shown(hud().raceCompletePanel));
  EXPECT_FALSE(Shown(hud().knockoutPanel));
  race().PauseRace();
  EXPECT_TRUE(Shown(hud().racePanel));
  EXPECT_FALSE(Shown(hud().pausePanel));
}

TEST_F(RaceUITest, FinishAndKnockoutHandOverToTheResultPopup) {
  StartRace(RaceType::Circuit, 2);
  testing_support::LogCapture log;
  race().EndRace(1);
  EXPECT_EQ(log.CountOf("Completed"), 1);
  EXPECT_FALSE(shell().bRunning);  // the result popup ended the running state
  for (auto* panel :
       {&hud().racePanel, &hud().pausePanel, &hud().raceCompletePanel, &hud().knockoutPanel, &hud().replayPanel}) {
    EXPECT_FALSE(Shown(*panel)) << (*panel)->name();
  }
  EXPECT_FALSE(engine::Find("Minimap_Camera"));
}

TEST_F(RaceUITest, PlayersKnockoutHandsOverToTheKnockoutPopup) {
  StartRace(RaceType::LapKnockout, 2);
  testing_support::LogCapture log;
  race().KnockoutRacer(Player()->object());
  EXPECT_EQ(log.CountOf("KnockedOut"), 1);
  // Knocking out one of two racers leaves a single one, yet the player must get only the knockout
  // popup and not the finish popup as well.
  EXPECT_EQ(log.CountOf("Completed"), 0);
  EXPECT_FALSE(shell().bRunning);
  EXPECT_FALSE(Shown(hud().racePanel));
  EXPECT_FALSE(Shown(hud().knockoutPanel));
}

TEST_F(RaceUITest, NothingSwitchesWhileTheShellIsNotRunning) {
  StartRace(RaceType::Circuit, 2);
  shell().bRunning = false;
  race().PauseRace();
  EXPECT_TRUE(Shown(hud().racePanel));
  EXPECT_FALSE(Shown(hud().pausePanel));
  // Undoes the pause above, so the finish below is tested in a race that is not paused and only
  // the shell's flag can hold back the popup.
  race().PauseRace();
  testing_support::LogCapture log;
  race().EndRace(1);
  EXPECT_EQ(log.CountOf("Completed"), 0);
}

TEST_F(RaceUITest, AMessageNeverReplacesAnotherAndWaitsOutThePause) {
  // The second message is dropped while the first shows. The first lasts 2 seconds of race time: 1
  // before the pause, nothing during the 300 paused frames, then 0.9 makes 1.9 and it still
  // stands, and 0.2 more makes 2.1 and it is gone. After that a new message shows at once.
  hud().ShowRaceInfo("Final Lap!", 2);
  hud().ShowRaceInfo("+ 87 mph", 1);
  Frames(1);
  EXPECT_EQ(RaceInfoText(), "Final Lap!");
  Seconds(1);
  race().PauseRace();
  Frames(300);
  EXPECT_EQ(RaceInfoText(), "Final Lap!");
  race().PauseRace();
  Seconds(0.9);
  EXPECT_EQ(RaceInfoText(), "Final Lap!");
  Seconds(0.2);
  EXPECT_EQ(RaceInfoText(), "");
  hud().ShowRaceInfo("+ 87 mph", 1);
  EXPECT_EQ(RaceInfoText(), "+ 87 mph");
}

TEST_F(RaceUITest, TheRaceFadesInOverTwoSeconds) {
  // The HUD started with the scene; its fade began covered.
  engine::ui::UiImage& fade = *hud().screenFade;
  EXPECT_LT(fade.color.w, 1.0f);
  EXPECT_GT(fade.color.w, 0.9f);
  // The cover thins evenly: 1 of 2 seconds leaves 1 - 1/2 = 0.5. Another 1.1 seconds passes the
  // end, where the alpha must stop at exactly 0 and not go below.
  Seconds(1);
  EXPECT_NEAR(fade.color.w, 0.5f, 0.03f);
  Seconds(1.1);
  EXPECT_EQ(fade.color.w, 0.0f);
}

TEST_F(RaceUITest, ExitFromThePauseResumesAndFadesOutOverASecond) {
  StartRace(RaceType::Circuit, 2);
  race().PauseRace();
  hud().Exit();
  EXPECT_FALSE(race().racePaused);
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  engine::ui::UiImage& fade = *hud().screenFade;
  // Here the fade runs the other way, from clear to covered: about 0.5 after half a second and
  // about 0.95 after 0.95 seconds, just short of the end.
  Seconds(0.5);
  EXPECT_NEAR(fade.color.w, 0.5f, 0.05f);
  Seconds(0.45);
  EXPECT_GT(fade.color.w, 0.9f);
}

TEST_F(RaceUITest, TheNeedleRestsAtTheLowEndWithoutSpeed) {
  StartRace(RaceType::Circuit, 1);
  Frames(1);
  // needleRotation() and the node's z angle have opposite signs, so -20 here is 20 on the node.
  EXPECT_FLOAT_EQ(hud().needleRotation(), -20);
  EXPECT_NEAR(hud().needle->node().localEuler().z, 20, 1e-3);
}

TEST_F(RaceUITest, GaugesShowTheBikesSpeedGearAndNitro) {
  engine::SceneObject* bike = engine::Resources::LoadTemplate("PlayerVehicles/Vexl");
  ASSERT_NE(bike, nullptr);
  // The vehicle has to be replaced before StartRace, which returns the player whose controller is
  // read below.
  race().playerCar = bike;
  Statistics& player = StartRace(RaceType::Circuit, 1);
  auto* controller = player.GetComponent<moltarra::Motorbike_Controller>();
  ASSERT_NE(controller, nullptr);
  struct Case {
    float speed;
    int gear;
    float nitro;
    float needle;  // the needle's z angle
  };
  // From 0 to 60 the needle turns from 20 to -37.375, which is 0.95625 degrees per unit of speed.
  // At that rate 250 would reach about -219, so the expected -160 shows that the needle stops at
  // its high end.
  for (const Case& c : {Case{0, 0, 1, 20}, Case{60, 3, 0.25f, -37.375f}, Case{250, 6, 0, -160}}) {
    SCOPED_TRACE(c.speed);
    controller->currentSpeed = c.speed;
    controller->currentGear = c.gear;
    controller->nitroCapacity = c.nitro;
    // Only the HUD is updated, not a whole frame, so the controller cannot replace the values just
    // set before they are read.
    hud().OnFrame();
    EXPECT_EQ(Label(hud().currentSpeed), std::to_string(static_cast<int>(c.speed)) + " mph");
    EXPECT_EQ(Label(hud().currentGear), "Gear " + std::to_string(c.gear));
    EXPECT_FLOAT_EQ(hud().nitroBar->fillAmount, c.nitro);
    float z = hud().needle->node().localEuler().z;
    // Angles a full turn apart count as equal: 322.625 and -37.375 differ by 360, whose remainder
    // is 0.
    EXPECT_NEAR(std::remainder(z - c.needle, 360.0f), 0, 1e-3) << z;
  }
}

TEST_F(RaceUITest, ThePauseButtonTogglesThePauseTwoSecondsAfterTheStart) {
  StartRace(RaceType::Circuit, 2);
  engine::SceneObject* pause = engine::Find("Pause_UI");
  ASSERT_NE(pause, nullptr);
  // The pause goes through the button itself, while the resume below calls the HUD's method
  // directly.
  ASSERT_TRUE(engine::ui::UiSystem::Current().ClickObject(*pause));
  EXPECT_TRUE(race().racePaused);
  EXPECT_TRUE(Shown(hud().pausePanel));
  hud().PauseResume();
  EXPECT_FALSE(race().racePaused);
}

}  // namespace
