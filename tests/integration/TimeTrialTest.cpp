#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/app/AppOptions.h"
#include "platform/core/Node.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneManager.h"
#include "race/BatchRace.h"
#include "race/DataLoader.h"
#include "race/RaceManager.h"
#include "replay/GhostFile.h"
#include "replay/GhostVehicle.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "track/Statistics.h"

namespace {

using moltarra::GhostFile;
using moltarra::GhostVehicle;
using moltarra::RaceManager;
using moltarra::Statistics;

// Whole time trials on the shipped track in the game's own scene, with the computer at
// the controls as --autopilot runs them: the settings stored as the garage leaves them,
// the batch race starting the run through the title's start button.
class TimeTrialTest : public testing_support::EngineTest {
 protected:
  struct Run {
    std::vector<float> lapTimes;
    int ghostsMade = 0;           // ghost copies that appeared during the run
    bool ghostAtTheLine = false;  // a ghost rode from the start of the first lap
    float closestGhost = 1e9f;    // metres between the player and the ghost, in the first lap
    std::string track;
    nlohmann::json report;
  };

  Run TimeTrial(int laps) {
    store().SetString("RaceType", "TimeTrial");
    store().SetInt("Laps", laps);
    store().SetInt("Opponents", 0);
    store().Save();
    engine::SceneManager::LoadScene("Game");
    Frames(2);
    RaceManager* race = RaceManager::Instance();
    EXPECT_NE(race, nullptr);
    if (!race) return {};
    engine::FindComponent<moltarra::DataLoader>()->LoadRacePreferences();
    // What --autopilot adds to the run.
    auto* batch = engine().persistentScene().CreateObject("Batch Race")->AddComponent<moltarra::BatchRace>();
    batch->timeLimit = 200.0f * static_cast<float>(laps);

    Run run;
    engine::Ref<engine::SceneObject> lastGhost;
    while (batch->racesFinished() == 0) {
      Frames(1);
      Statistics* player = PlayerStatistics();
      engine::SceneObject* ghost = race->activeGhostCar.Get();
      if (ghost && ghost != lastGhost.Get()) {
        ++run.ghostsMade;
        if (player && player->lap == 1 && player->lapTimeCounter() < 0.5f) run.ghostAtTheLine = true;
      }
      lastGhost = ghost;
      if (ghost && player && player->lap == 1 && race->raceStarted) {
        run.closestGhost =
            std::min(run.closestGhost, glm::distance(ghost->node().position(), player->node().position()));
      }
    }
    run.report = nlohmann::json::parse(batch->ReportJson());
    for (float t : run.report["racers"][0]["lapTimes"]) run.lapTimes.push_back(t);
    run.track = GhostFile::CurrentTrack();
    engine::Destroy(&batch->object());
    Frames(1);
    return run;
  }

  static Statistics* PlayerStatistics() {
    for (Statistics* racer : engine::FindComponents<Statistics>()) {
      if (racer->isPlayer()) return racer;
    }
    return nullptr;
  }
  testing_support::LogCapture log;
};

TEST_F(TimeTrialTest, ThreeLapsMakeAGhostEachAndKeepTheBestLapForTheNextRun) {
  Run first = TimeTrial(3);
  EXPECT_EQ(first.report["settings"]["raceType"], "TimeTrial");
  EXPECT_EQ(first.track, "Harbour");
  ASSERT_EQ(first.lapTimes.size(), 3u) << first.report.dump(1);
  for (float lap : first.lapTimes) EXPECT_GT(lap, 20.0f) << "a whole lap of the shipped track";
  EXPECT_EQ(first.ghostsMade, 3) << "a ghost after every lap (none of the laps equalled the best)";
  EXPECT_FALSE(first.ghostAtTheLine) << "nothing kept yet: the first lap rides alone";

  auto kept = GhostFile::Load("Harbour");
  ASSERT_TRUE(kept);
  const float best = *std::min_element(first.lapTimes.begin(), first.lapTimes.end());
  EXPECT_NEAR(kept->time, best, 0.05f) << "the best of the three laps is kept";
  EXPECT_NEAR(static_cast<float>(kept->samples.size()), best * 50, 3.0f) << "one pose a fixed step";
  EXPECT_TRUE(log.Contains("Best lap of \"Harbour\""));

  // The next run on the same data folder rides against the kept lap from the line on.
  Run second = TimeTrial(1);
  ASSERT_EQ(second.lapTimes.size(), 1u);
  EXPECT_TRUE(second.ghostAtTheLine);
  EXPECT_LT(second.closestGhost, 5.0f) << "the ghost starts beside the player";
  EXPECT_TRUE(log.Contains("loaded for the ghost"));
  EXPECT_NEAR(GhostFile::Load("Harbour")->time, std::min(best, second.lapTimes[0]), 0.05f);
  EXPECT_TRUE(log.errors().empty()) << log.text().substr(0, 2000);
}

}  // namespace

namespace {

using moltarra::RaceManager;

// With --autopilot the run ends once the race is over; in a window the result stays on
// screen, the replay on its card, until the window is closed.
class BatchEndTest : public testing_support::EngineTest {};

TEST_F(BatchEndTest, AHeadlessBatchEndsAtTheFinishAndAWindowedOneStaysOnTheResult) {
  for (bool headless : {false, true}) {  // a quit once asked for stays asked for
    SCOPED_TRACE(headless ? "headless" : "in a window");
    engine::AppOptions::Current().headless = headless;
    engine::AppOptions::Current().track = engine::AssetPaths::Resolve("tracks/TestTrack.json");
    engine::SceneManager::LoadScene("Game");
    Frames(2);
    RaceManager::Instance()->totalLaps = 1;
    auto* batch = engine().persistentScene().CreateObject("Batch Race")->AddComponent<moltarra::BatchRace>();
    while (batch->racesFinished() == 0 && engine().time().time() < 600) Frames(1);
    EXPECT_TRUE(RaceManager::Instance()->raceCompleted);
    Frames(5);
    EXPECT_EQ(engine().quitRequested(), headless);
    if (!headless) {
      EXPECT_TRUE(moltarra::MainManager::Instance()->m_Endpopup->activeOwn()) << "the result card";
    }
    engine::Destroy(&batch->object());
    Frames(1);
  }
  engine::AppOptions::Current() = engine::AppOptions();
}

}  // namespace
