#include <gtest/gtest.h>

#include <map>

#include "hud/RaceUI.h"
#include "platform/core/Node.h"
#include "platform/resources/SceneManager.h"
#include "platform/ui/Text.h"
#include "race/PlayerData.h"
#include "support/LogCapture.h"
#include "support/RaceTrackFixture.h"

namespace {

using moltarra::RaceManager;
using moltarra::Statistics;
using RaceType = RaceManager::RaceType;

// Whole races on the test track: the test rides four racers along the route at steady
// speeds, the physics world reports the finish line and checkpoints, and the race runs
// as it would with riders.
class RaceTest : public testing_support::RaceTrackTest {
 protected:
  void SetUp() override {
    moltarra::PlayerData::currency = 0;
    engine::SceneManager::LoadScene("TestTrackRig");
    Frames(2);
    ASSERT_EQ(engine::SceneManager::activeSceneName(), "TestTrackRig");
    ASSERT_NE(RaceManager::Instance(), nullptr);
    moltarra::PlayerData::LoadCurrency();
  }

  struct Rider {
    Statistics* racer;
    float speed;
    float u;  // distance along the ride
  };
  // From distance `from` of the ride on, the racer of a grid slot rides at `speed`.
  struct Spurt {
    float from;
    float speed;
  };
  struct Knockout {
    std::string name;
    int lapOfTheRacer;
    int placeBefore;
    int racersBefore;
  };

  // Starts the race with the player on `playerSlot` and rides every racer at the speed of
  // its grid slot until `done` holds (or the time runs out).
  void Run(RaceType type, int playerSlot, std::map<int, float> speedBySlot, double seconds) {
    race()._raceType = type;
    race().totalRacers = static_cast<int>(speedBySlot.size());
    race()._playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
    race().playerStartRank = playerSlot;
    race().StartGame();
    for (Statistics* racer : Racers()) {
      riders.push_back({racer, speedBySlot[Slot(*racer)], racer->node().position().z});
    }
    ASSERT_EQ(riders.size(), speedBySlot.size());
    double end = engine().time().time() + seconds;
    std::map<Statistics*, bool> out;
    int racing = static_cast<int>(riders.size());
    while (engine().time().time() < end && !AllDone()) {
      if (race().raceStarted) {
        for (Rider& rider : riders) {
          auto spurt = spurts.find(Slot(*rider.racer));
          bool spurting = spurt != spurts.end() && rider.u >= spurt->second.from;
          rider.u += (spurting ? spurt->second.speed : rider.speed) / 60.0f;
          PlaceAt(*rider.racer, rider.u);
        }
      }
      Frames(1);
      for (Rider& rider : riders) {
        if (rider.racer->knockedOut && !out[rider.racer]) {
          out[rider.racer] = true;
          knockouts.push_back({rider.racer->object().name(), rider.racer->lap, rider.racer->rank, racing});
          --racing;
        }
      }
    }
  }
  bool AllDone() {
    for (const Rider& rider : riders) {
      if (!rider.racer->finishedRace && !rider.racer->knockedOut) return false;
    }
    return true;
  }
  Statistics* BySlotSpeed(float speed) {
    for (const Rider& rider : riders) {
      if (rider.speed == speed) return rider.racer;
    }
    return nullptr;
  }

  // The slot of a racer at spawn, before anyone moves.
  int Slot(const Statistics& racer) {
    auto known = slots.find(&racer);
    if (known != slots.end()) return known->second;
    int slot = RaceTrackTest::Slot(racer);
    slots[&racer] = slot;
    return slot;
  }

  std::vector<Rider> riders;
  std::map<int, Spurt> spurts;
  std::map<const Statistics*, int> slots;
  std::vector<Knockout> knockouts;
  testing_support::LogCapture log;
};

TEST_F(RaceTest, CircuitRaceEndsInTheOrderOfTheSpeeds) {
  // The slowest start in front; the player starts third and is the second fastest.
  Run(RaceType::Circuit, 3, {{1, 21}, {2, 24}, {3, 27}, {4, 30}}, 120);
  ASSERT_TRUE(AllDone());
  for (const Rider& rider : riders) {
    EXPECT_TRUE(rider.racer->finishedRace) << rider.racer->object().name();
    EXPECT_EQ(rider.racer->lap, 3);
  }
  Seconds(1);
  EXPECT_EQ(BySlotSpeed(30)->rank, 1);
  EXPECT_EQ(BySlotSpeed(27)->rank, 2);
  EXPECT_EQ(BySlotSpeed(24)->rank, 3);
  EXPECT_EQ(BySlotSpeed(21)->rank, 4);
  EXPECT_TRUE(BySlotSpeed(27)->isPlayer());

  EXPECT_TRUE(race().raceCompleted);
  EXPECT_EQ(log.CountOf("You finished "), 1);
  EXPECT_TRUE(log.Contains("You finished 2 in Circuit race"));
  EXPECT_EQ(moltarra::PlayerData::currency, 5000 + 1000);
  EXPECT_EQ(store().GetInt("Currency"), 6000);
  EXPECT_EQ(moltarra::RaceUI::Instance()->rewardText->text,
            "Race Rewards : \nCurrency - $1,000\nCar Unlock - \nTrack Unlock - ");
  // The best lap is a flying lap of the player: one lap of the route at 27 m/s.
  float best = store().GetFloat("BestTimeFloatTestTrack");
  EXPECT_NEAR(best, route().Length() / 27.0f, 0.3f);
  EXPECT_EQ(store().GetString("BestTimeTestTrack"), RaceManager::FormatTime(best));
  EXPECT_FALSE(log.Contains("[error]")) << log.text();
}

TEST_F(RaceTest, KnockoutRaceDropsTheLastRacerEveryLap) {
  // The player starts last and is the fastest.
  Run(RaceType::LapKnockout, 4, {{1, 21}, {2, 24}, {3, 27}, {4, 30}}, 120);
  EXPECT_EQ(race().totalLaps, 3);
  ASSERT_EQ(knockouts.size(), 3u);
  for (size_t i = 0; i < knockouts.size(); ++i) {
    SCOPED_TRACE(knockouts[i].name);
    EXPECT_EQ(knockouts[i].lapOfTheRacer, static_cast<int>(i) + 1);
    EXPECT_EQ(knockouts[i].placeBefore, knockouts[i].racersBefore);  // always the last placed
    EXPECT_NE(knockouts[i].name.find("(K.O)"), std::string::npos);
  }
  EXPECT_TRUE(BySlotSpeed(21)->knockedOut);
  EXPECT_TRUE(BySlotSpeed(24)->knockedOut);
  EXPECT_TRUE(BySlotSpeed(27)->knockedOut);
  Statistics* winner = BySlotSpeed(30);
  EXPECT_TRUE(winner->finishedRace);
  EXPECT_FALSE(winner->knockedOut);
  EXPECT_EQ(winner->lap, 3);
  EXPECT_EQ(winner->rank, 1);
  // Three laps of 320 m from 20 m behind the line at 30 m/s.
  EXPECT_NEAR(winner->totalTimeCounter(), (3 * route().Length() + 20) / 30.0f, 0.3f);
  EXPECT_EQ(ranking().currentRacers, 1);
  EXPECT_FALSE(race().raceKO);
  EXPECT_TRUE(log.Contains("You finished 1 in LapKnockout race"));
  EXPECT_EQ(moltarra::PlayerData::currency, 5000 + 1500);
  EXPECT_EQ(store().GetInt("Vexl R"), 1);
  EXPECT_EQ(store().GetInt("Harbour"), 1);
  EXPECT_NEAR(store().GetFloat("BestTimeFloatTestTrack"), route().Length() / 30.0f, 0.3f);
}

TEST_F(RaceTest, CheckpointRaceKnocksOutTheRacerTooSlowForTheClock) {
  // The clock starts at 10 s and each of the two time checkpoints adds 20 s.
  Run(RaceType::Checkpoints, 3, {{1, 4}, {2, 10}, {3, 30}, {4, 20}}, 60);
  ASSERT_TRUE(AllDone());
  EXPECT_EQ(race().totalLaps, 1);
  ASSERT_EQ(knockouts.size(), 1u);
  Statistics* slow = BySlotSpeed(4);
  EXPECT_TRUE(slow->knockedOut);
  EXPECT_EQ(slow->checkpoint, 0);
  EXPECT_NEAR(slow->totalTimeCounter(), 10.0f, 0.1f);
  for (float speed : {10.0f, 20.0f, 30.0f}) {
    Statistics* racer = BySlotSpeed(speed);
    EXPECT_FALSE(racer->knockedOut) << speed;
    EXPECT_TRUE(racer->finishedRace) << speed;
    EXPECT_EQ(racer->checkpoint, 2) << speed;
  }
  EXPECT_TRUE(BySlotSpeed(30)->isPlayer());
  EXPECT_TRUE(log.Contains("You finished 1 in Checkpoints race"));
  // A checkpoint race keeps no best lap.
  EXPECT_FALSE(store().Has("BestTimeFloatTestTrack"));
}

// The last straight of the test track runs from the last corner (60 m before the line)
// to the line; a pass there must count like a pass anywhere else.
constexpr float kLastStraight = 60;

TEST_F(RaceTest, PassOnTheLastStraightOfTheFinalLapWinsTheRace) {
  // The opponent leads from slot 1 all race; the player follows from slot 2 and passes on
  // the last straight of lap 3.
  float lap = route().Length();
  spurts[2] = {3 * lap - kLastStraight, 45};
  Run(RaceType::Circuit, 2, {{1, 24.08f}, {2, 24}}, 120);
  ASSERT_TRUE(AllDone());
  Statistics* opponent = BySlotSpeed(24.08f);
  Statistics* player = Player();
  EXPECT_TRUE(player->finishedRace);
  EXPECT_LT(player->totalTimeCounter(), opponent->totalTimeCounter());
  EXPECT_TRUE(log.Contains("You finished 1 in Circuit race")) << log.text();
  EXPECT_EQ(log.CountOf("You finished "), 1);
  EXPECT_EQ(moltarra::PlayerData::currency, 5000 + 1500);
  Seconds(1);
  EXPECT_EQ(player->rank, 1);
  EXPECT_EQ(opponent->rank, 2);
}

TEST_F(RaceTest, KnockoutFinalIsWonByTheFirstAcrossTheLineAndNobodyIsKnockedOutAfter) {
  // Three racers, two laps: the slowest drops out after lap 1; in the final the player
  // passes the leader on the last straight, and crossing the line first knocks the
  // other finalist out. The winner stays the winner when the loser crosses after.
  float lap = route().Length();
  spurts[2] = {2 * lap - kLastStraight, 45};
  Run(RaceType::LapKnockout, 2, {{1, 24.08f}, {2, 24}, {3, 20}}, 120);
  EXPECT_EQ(race().totalLaps, 2);
  ASSERT_TRUE(AllDone());
  Statistics* player = Player();
  Statistics* runnerUp = BySlotSpeed(24.08f);
  ASSERT_EQ(knockouts.size(), 2u);
  EXPECT_TRUE(BySlotSpeed(20)->knockedOut);
  EXPECT_EQ(knockouts[1].name, runnerUp->object().name());
  EXPECT_EQ(knockouts[1].placeBefore, 2);
  // The runner-up rides on to the line; nothing changes then.
  for (int frame = 0; frame < 120; ++frame) {
    for (Rider& rider : riders) {
      rider.u += rider.speed / 60.0f;
      PlaceAt(*rider.racer, rider.u);
    }
    Frames(1);
  }
  EXPECT_TRUE(player->finishedRace);
  EXPECT_FALSE(player->knockedOut);
  EXPECT_EQ(player->lap, 2);
  EXPECT_FALSE(race().raceKO);
  EXPECT_EQ(ranking().currentRacers, 1);
  EXPECT_TRUE(log.Contains("You finished 1 in LapKnockout race")) << log.text();
  EXPECT_EQ(log.CountOf("You finished "), 1);
  EXPECT_EQ(moltarra::PlayerData::currency, 5000 + 1500);
}

// Positions are handed out every half second, so a pass a moment before the line is not
// yet in them when the passer crosses it. The player spurts from this many metres before
// the line, passes the leader in the last few of them and crosses a tenth to a quarter of
// a second ahead.
class LatePassTest : public RaceTest, public testing::WithParamInterface<float> {};

TEST_P(LatePassTest, APassAMomentBeforeTheLineStillWinsTheRace) {
  spurts[2] = {3 * route().Length() - GetParam(), 80};
  Run(RaceType::Circuit, 2, {{1, 24.08f}, {2, 24}}, 120);
  ASSERT_TRUE(AllDone());
  ASSERT_LT(Player()->totalTimeCounter(), BySlotSpeed(24.08f)->totalTimeCounter());
  EXPECT_TRUE(log.Contains("You finished 1 in Circuit race")) << log.text();
  EXPECT_EQ(moltarra::PlayerData::currency, 5000 + 1500);
}

TEST_P(LatePassTest, APassAMomentBeforeTheLineOfTheKnockoutFinalKnocksOutTheOtherFinalist) {
  spurts[2] = {2 * route().Length() - GetParam(), 80};
  Run(RaceType::LapKnockout, 2, {{1, 24.08f}, {2, 24}, {3, 20}}, 120);
  ASSERT_TRUE(AllDone());
  Statistics* player = Player();
  EXPECT_TRUE(player->finishedRace);
  EXPECT_FALSE(player->knockedOut);
  EXPECT_FALSE(race().raceKO);
  EXPECT_TRUE(BySlotSpeed(24.08f)->knockedOut);
  EXPECT_TRUE(log.Contains("You finished 1 in LapKnockout race")) << log.text();
}

INSTANTIATE_TEST_SUITE_P(SpurtFrom, LatePassTest, testing::Values(20.0f, 22.0f, 24.0f));

}  // namespace
