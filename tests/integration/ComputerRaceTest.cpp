#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "race/PlayerData.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/WholeRace.h"
#include "track/Checkpoint.h"
#include "track/TrackNodes.h"

namespace {

using moltarra::RaceManager;
using RaceType = RaceManager::RaceType;
using testing_support::RacerOutcome;
using testing_support::WholeRaceOutcome;
using testing_support::WholeRaceSettings;

// Whole races on the shipped track with six racers, every one of them driven by the
// computer, the player's vehicle included (as with --autopilot). The settings come from
// the store as the garage leaves them; afterwards the store and the race state are
// read as the game's result screens read them.
class ComputerRaceTest : public testing_support::EngineTest {
 protected:
  WholeRaceOutcome Race(RaceType type, int laps, float checkpointClock = 0) {
    moltarra::PlayerData::LoadCurrency();  // a new player's wallet
    WholeRaceSettings settings;
    settings.scene = kRaceScene;
    settings.type = type;
    settings.laps = laps;
    settings.opponents = 5;
    settings.seed = RaceSeed();
    if (checkpointClock > 0)
      settings.adjust = [checkpointClock](RaceManager& r) { r.initialCheckpointTime = checkpointClock; };
    return testing_support::RunWholeRace(engine(), settings);
  }
  RaceManager& race() { return *RaceManager::Instance(); }
  // The races draw names, slots, liveries and the drivers' noise from the run's generator; a
  // run may ask for another seed (MOLTARRA_RACE_SEED) to see that the outcome does not hang on one.
  static uint64_t RaceSeed() {
    const char* asked = std::getenv("MOLTARRA_RACE_SEED");
    return asked && *asked ? std::strtoull(asked, nullptr, 10) : 0;
  }
  static const RacerOutcome& Winner(const WholeRaceOutcome& outcome) {
    for (const auto& racer : outcome.racers) {
      if (racer.finished) return racer;
    }
    return outcome.racers.front();
  }
  // The reward the player was paid for its place, as the store holds it.
  void ExpectPaidFor(int rank) {
    int reward = rank >= 1 && rank <= static_cast<int>(race().raceRewards.size())
                     ? race().raceRewards[static_cast<size_t>(rank - 1)].currency
                     : 0;
    EXPECT_EQ(store().GetInt("Currency"), 5000 + reward) << "finished " << rank;
  }

  static constexpr const char* kRaceScene = "Game";
  testing_support::LogCapture log;
};

TEST_F(ComputerRaceTest, EveryRacerFinishesAThreeLapCircuitRace) {
  WholeRaceOutcome outcome = Race(RaceType::Circuit, 3);
  ASSERT_TRUE(outcome.started);
  ASSERT_EQ(outcome.racers.size(), 6u);
  EXPECT_TRUE(outcome.allDone) << "race still running after " << outcome.raceSeconds << " s";
  for (const RacerOutcome& racer : outcome.racers) {
    SCOPED_TRACE(racer.name + " on lap " + std::to_string(racer.lap) + " after " + std::to_string(racer.respawns) +
                 " respawns");
    EXPECT_TRUE(racer.finished);
    EXPECT_EQ(racer.lap, 3);
    EXPECT_FALSE(racer.knockedOut);
  }
  // The first across the line is the winner, and the race times follow the order.
  EXPECT_EQ(Winner(outcome).rank, 1);
  for (size_t i = 1; i < outcome.racers.size(); ++i) {
    EXPECT_LE(outcome.racers[i - 1].raceTime, outcome.racers[i].raceTime + 0.05f);
  }
  const RacerOutcome* player = outcome.Player();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(race().raceCompleted);
  EXPECT_EQ(log.CountOf("You finished "), 1);
  EXPECT_TRUE(log.Contains("You finished " + std::to_string(player->order) + " in Circuit race")) << log.text();
  ExpectPaidFor(player->order);
  // The best lap is the shipped track's, not the scene's.
  EXPECT_GT(store().GetFloat("BestTimeFloatHarbour"), 0);
  EXPECT_FALSE(store().GetString("BestTimeHarbour").empty());
  EXPECT_FALSE(store().Has("BestTimeFloat" + engine().activeScene().name()));
}

// The HUD, the name tags and the riders' poses rest while nobody watches; the race must not
// notice. The same race in a second engine with someone watching ends the same to the bit.
TEST_F(ComputerRaceTest, ARaceNobodyWatchesEndsExactlyAsAWatchedOne) {
  auto race = [](engine::Engine& engine, bool watched) {
    moltarra::PlayerData::LoadCurrency();
    engine.SetWatched(watched);
    WholeRaceSettings settings;
    settings.scene = kRaceScene;
    settings.laps = 1;
    settings.seed = 11;
    return testing_support::RunWholeRace(engine, settings);
  };
  const WholeRaceOutcome unwatched = race(engine(), false);
  WholeRaceOutcome watched;
  {
    testing_support::TempDir dir;
    engine::Store otherStore(dir.path() / "settings.db");
    engine::Store::SetCurrent(&otherStore);
    engine::Engine other(1234);
    watched = race(other, true);
    engine::Store::SetCurrent(&store());
  }
  ASSERT_TRUE(unwatched.allDone);
  EXPECT_EQ(watched.frames, unwatched.frames);
  ASSERT_EQ(watched.racers.size(), unwatched.racers.size());
  for (size_t i = 0; i < unwatched.racers.size(); ++i) {
    const RacerOutcome& a = unwatched.racers[i];
    const RacerOutcome& b = watched.racers[i];
    SCOPED_TRACE(a.name);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.rank, a.rank);
    EXPECT_EQ(b.respawns, a.respawns);
    EXPECT_EQ(b.raceTime, a.raceTime);
    EXPECT_EQ(b.speedRecord, a.speedRecord);
  }
}

TEST_F(ComputerRaceTest, KnockoutRaceEndsWithOneRacerAfterFiveLaps) {
  WholeRaceOutcome outcome = Race(RaceType::LapKnockout, 3);
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ(race().totalLaps, 5);
  EXPECT_TRUE(outcome.allDone) << "race still running after " << outcome.raceSeconds << " s";
  ASSERT_EQ(outcome.knockouts.size(), 5u);
  for (size_t i = 0; i < outcome.knockouts.size(); ++i) {
    EXPECT_EQ(outcome.knockouts[i].second, 6 - static_cast<int>(i)) << outcome.knockouts[i].first;
  }
  // Knocked out as the k-th, on a lap the leader had not yet completed k times: the racer
  // rides on, but its lap counter stays where the knockout found it.
  for (const RacerOutcome& racer : outcome.racers) {
    if (racer.knockedOut) {
      EXPECT_LE(racer.lap, racer.order) << racer.name;
    }
  }
  // The last knockout comes in the frame the winner completes the fifth lap, so the winner
  // is the one racer never knocked out, and nobody stayed in the race after it.
  auto standing = std::count_if(outcome.racers.begin(), outcome.racers.end(),
                                [](const RacerOutcome& racer) { return !racer.knockedOut; });
  ASSERT_EQ(standing, 1);
  const RacerOutcome& winner = *std::find_if(outcome.racers.begin(), outcome.racers.end(),
                                             [](const RacerOutcome& racer) { return !racer.knockedOut; });
  EXPECT_TRUE(winner.finished);
  EXPECT_EQ(winner.lap, 5);
  for (const RacerOutcome& racer : outcome.racers) EXPECT_LE(racer.endedAt, winner.endedAt) << racer.name;
  EXPECT_EQ(moltarra::RankManager::Instance()->currentRacers, 1);
  const RacerOutcome* player = outcome.Player();
  ASSERT_NE(player, nullptr);
  if (player->knockedOut) {
    EXPECT_TRUE(race().raceKO);
    EXPECT_FALSE(race().raceCompleted);
    EXPECT_EQ(store().GetInt("Currency"), 5000);
  } else {
    EXPECT_TRUE(race().raceCompleted);
    EXPECT_TRUE(log.Contains("You finished 1 in LapKnockout race")) << log.text();
    ExpectPaidFor(1);
  }
}

TEST_F(ComputerRaceTest, SpeedTrapRaceIsOrderedByTheSummedTrapSpeeds) {
  WholeRaceOutcome outcome = Race(RaceType::SpeedTrap, 2);
  ASSERT_TRUE(outcome.started);
  EXPECT_TRUE(outcome.allDone);
  Seconds(1);  // the last positions are written
  std::vector<RacerOutcome> racers = outcome.racers;
  for (RacerOutcome& racer : racers) {
    SCOPED_TRACE(racer.name);
    EXPECT_TRUE(racer.finished);
    // Two traps a lap, two laps: four speeds, each of them some tens of mph.
    EXPECT_GT(racer.speedRecord, 4 * 20);
  }
  std::sort(racers.begin(), racers.end(), [](const RacerOutcome& a, const RacerOutcome& b) { return a.rank < b.rank; });
  for (size_t i = 1; i < racers.size(); ++i) EXPECT_GE(racers[i - 1].speedRecord, racers[i].speedRecord);
  EXPECT_EQ(racers.front().rank, 1);
  EXPECT_TRUE(race().raceCompleted);
}

// Each racer's clock starts at initialCheckpointTime, each time checkpoint adds its
// timeToAdd, and a racer whose clock runs out is knocked out. A first race with a long
// clock (long enough for a racer put back twice on the way) shows when each racer reaches
// the first checkpoint; the second race's clock runs
// out in the middle of those arrivals, so the clock knocks out some and not others.
TEST_F(ComputerRaceTest, CheckpointClockAndTimeCheckpointsDecideTheKnockouts) {
  auto check = [&](const WholeRaceOutcome& outcome) {
    EXPECT_EQ(race().totalLaps, 1);
    EXPECT_TRUE(outcome.allDone);
    // What the time checkpoints add, in the order a lap passes them (the track file lists them so).
    std::vector<float> added;
    ASSERT_TRUE(race().checkpointContainer);
    for (engine::Node* node : moltarra::ActiveNodesBelow(race().checkpointContainer->node())) {
      auto* checkpoint = node->object().GetComponent<moltarra::Checkpoint>();
      if (checkpoint && checkpoint->checkpointType == moltarra::Checkpoint::CheckpointType::TimeCheckpoint)
        added.push_back(checkpoint->timeToAdd);
    }
    for (const RacerOutcome& racer : outcome.racers) {
      SCOPED_TRACE(racer.name);
      ASSERT_LE(racer.timeCheckpoints, static_cast<int>(added.size()));
      float clock = std::accumulate(added.begin(), added.begin() + racer.timeCheckpoints, race().initialCheckpointTime);
      if (racer.knockedOut) {
        EXPECT_NEAR(racer.raceTime, clock, 0.05f);  // the moment its clock ran out
      } else {
        EXPECT_TRUE(racer.finished);
        EXPECT_LT(racer.raceTime, clock);
      }
    }
  };
  std::vector<float> arrivals;
  {
    WholeRaceOutcome outcome = Race(RaceType::Checkpoints, 3, 150);
    ASSERT_TRUE(outcome.started);
    check(outcome);
    for (const RacerOutcome& racer : outcome.racers) {
      EXPECT_TRUE(racer.finished) << racer.name;
      if (racer.firstCheckpointAt > 0) arrivals.push_back(racer.firstCheckpointAt);
    }
  }
  ASSERT_EQ(arrivals.size(), 6u);
  // The grid's stagger spreads the arrivals over a couple of seconds; each race draws
  // its own names and slots, so the clock is set again from the last race's arrivals
  // until it falls among them.
  int out = 0, through = 0;
  float clock = 0;
  for (int attempt = 0; attempt < 4 && !(out > 0 && through > 0); ++attempt) {
    if (arrivals.empty()) {
      clock += 1.5f;  // everybody ran out: a little more time
    } else {
      auto [first, last] = std::minmax_element(arrivals.begin(), arrivals.end());
      clock = (*first + *last) / 2;
    }
    WholeRaceOutcome outcome = Race(RaceType::Checkpoints, 3, clock);
    check(outcome);
    out = through = 0;
    arrivals.clear();
    for (const RacerOutcome& racer : outcome.racers) {
      if (racer.knockedOut && racer.timeCheckpoints == 0) ++out;
      if (racer.timeCheckpoints > 0) {
        ++through;
        arrivals.push_back(racer.firstCheckpointAt);
      }
    }
  }
  EXPECT_GT(out, 0) << "the clock knocked nobody out";
  EXPECT_GT(through, 0) << "the clock let nobody through";
  EXPECT_FALSE(store().Has("BestTimeFloatHarbour"));
}

}  // namespace
