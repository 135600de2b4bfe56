/*
 * Runs races on the test track and checks what a player would see and keep: clock text, countdown,
 * pause, rewards, knockouts, respawns and ghosts. The clock tests call the static formatters and
 * need no engine. The others share a fixture that steps the engine frame by frame and turns
 * changes in countdown text, played sounds and the started flag into timed events, which a test
 * then compares with an expected timeline. Settings such as the race type or the number of racers
 * are written before the racers are spawned or the race is initialized.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "platform/audio/AudioSource.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "support/LogCapture.h"
#include "support/RaceTrackFixture.h"

namespace {

using moltarra::RaceManager;
using moltarra::Statistics;
using RaceType = RaceManager::RaceType;

TEST(FormatTimeTest, MinutesSecondsAndHundredths) {
  struct Case {
    float time;
    const char* text;
  };
  // Hundredths are cut off, not rounded: 75.456 s is 1 min 15 s and 45 hundredths, and 59.999
  // stays at 00:59:99 instead of turning into a minute. Minutes do not roll over into hours, so
  // 3600 s shows 60:00:00. A time slightly below zero shows as zero.
  for (const Case& c : std::vector<Case>{{75.456f, "01:15:45"},
                                         {0, "00:00:00"},
                                         {3600, "60:00:00"},
                                         {59.999f, "00:59:99"},
                                         {61.5f, "01:01:50"},
                                         {15, "00:15:00"},
                                         {-0.02f, "00:00:00"}}) {
    EXPECT_EQ(RaceManager::FormatTime(c.time), c.text) << c.time;
    // Written over a clock's old text, longer or shorter, the same text and nothing of the old.
    for (std::string old : {"", "999:59:99", "a text longer than any clock"}) {
      // The old text is built anew from its literal on each pass, so no pass starts from the
      // output of the one before.
      RaceManager::FormatTimeInto(old, c.time);
      EXPECT_EQ(old, c.text) << c.time;
    }
  }
}

TEST(FormatTimeTest, LongTimesStopAtTheLargestShownTime) {
  struct Case {
    float time;
    const char* text;
  };
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // 59999.98 s is 999 min and 59.98 s, the last stretch that fits three minute digits; 60000 s
  // would be 1000 min and is held at 999:59:99. 21474836 s in hundredths is just below the largest
  // 32-bit int, and 3e9 exceeds that int even in seconds, so the limit has to apply before a
  // conversion to int. NaN compares false with every number and still has to give zeros.
  for (const Case& c : std::vector<Case>{{59999.98f, "999:59:98"},
                                         {RaceManager::kLargestShownTime, "999:59:99"},
                                         {60000, "999:59:99"},
                                         {21474836, "999:59:99"},
                                         {3e9f, "999:59:99"},
                                         {kInf, "999:59:99"},
                                         {-kInf, "00:00:00"},
                                         {std::numeric_limits<float>::quiet_NaN(), "00:00:00"}}) {
    EXPECT_EQ(RaceManager::FormatTime(c.time), c.text) << c.time;
  }
}

class RaceFlowTest : public testing_support::RaceTrackTest {
 protected:
  // What the countdown showed and played, frame by frame, from the spawn on.
  struct Event {
    // Seconds of engine time since the watch began, not since the race was created.
    double at;
    // A kind and its value, as in "text 3" or "sound countdown", or just "started".
    std::string what;
  };
  // Counts 60 frames to the second, so 5.5 s is 330 frames; rounding keeps a product such as
  // 329.999 from losing a frame.
  std::vector<Event> RunCountdown(double seconds) { return Watch(static_cast<int>(std::lround(seconds * 60))); }
  // Takes the present text, sound count and started flag as its baseline, so only changes during
  // the watch become events. Within one frame the order is text, sounds, started, and the expected
  // timelines rely on it.
  std::vector<Event> Watch(int frames) {
    std::vector<Event> events;
    double start = engine().time().time();
    std::string text = CountdownText();
    size_t heard = sounds().playedSounds().size();
    bool started = race().raceStarted;
    for (int frame = 0; frame < frames; ++frame) {
      Frames(1);
      double now = engine().time().time() - start;
      if (CountdownText() != text) {
        text = CountdownText();
        events.push_back({now, "text " + text});
      }
      // The index carries on from frame to frame, so two sounds played in one frame give two
      // events and no sound is reported twice.
      for (; heard < sounds().playedSounds().size(); ++heard) {
        events.push_back({now, "sound " + sounds().playedSounds()[heard].name});
      }
      if (race().raceStarted != started) {
        started = race().raceStarted;
        events.push_back({now, "started"});
      }
    }
    return events;
  }
  static void ExpectTimeline(const std::vector<Event>& events,
                             const std::vector<std::pair<double, std::string>>& expected) {
    // A differing count ends this helper before the loop could index past the shorter list. The
    // assertion returns from the helper alone, not from the test that called it.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].what, expected[i].second) << i;
      // The tolerance of 0.05 s is three frames at 60 frames per second.
      EXPECT_NEAR(events[i].at, expected[i].first, 0.05) << events[i].what;
    }
  }
};

TEST_F(RaceFlowTest, CountdownShowsThreeTwoOneASecondApartThenStarts) {
  race().SpawnRacers();
  // The first 4 s are the lead-in. Three counts of one second follow, so the go text comes at 4 +
  // 3 = 7 s, together with its sound and the start, and is cleared a second later.
  ExpectTimeline(RunCountdown(9), {{4, "text 3"},
                                   {4, "sound countdown"},
                                   {5, "text 2"},
                                   {5, "sound countdown"},
                                   {6, "text 1"},
                                   {6, "sound countdown"},
                                   {7, "text G0!"},
                                   {7, "sound start"},
                                   {7, "started"},
                                   {8, "text "}});
}

TEST_F(RaceFlowTest, CountdownFromZeroGoesStraightToGo) {
  race().countdownFrom = 0;
  race().SpawnRacers();
  // The lead-in of 4 s remains although nothing is counted; 5.5 s is long enough to see the go
  // text cleared at 5 s.
  ExpectTimeline(RunCountdown(5.5), {{4, "text G0!"}, {4, "sound start"}, {4, "started"}, {5, "text "}});
}

TEST_F(RaceFlowTest, TimeTrialHasNoCountdown) {
  race()._raceType = RaceType::TimeTrial;
  race().InitializeRace();
  // Nine seconds is the span in which a full countdown shows all its events, so an empty list
  // means that none ran.
  EXPECT_TRUE(RunCountdown(9).empty());
  EXPECT_FALSE(race().raceStarted);
}

TEST_F(RaceFlowTest, PauseFreezesTheCountdownWhereItStood) {
  race().SpawnRacers();
  // Stops half a second into the "3", which appeared at 4 s. The "2" is then due 0.5 s after the
  // race resumes, however long the pause lasted.
  RunCountdown(4.5);
  EXPECT_EQ(CountdownText(), "3");
  race().PauseRace();
  EXPECT_TRUE(race().racePaused);
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  // 300 frames would be five seconds of running time, enough for the rest of the countdown if it
  // were not frozen.
  EXPECT_TRUE(Watch(300).empty());
  // The same call toggles: the first one paused the race, this one resumes it.
  race().PauseRace();
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  auto events = RunCountdown(3);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().what, "text 2");
  EXPECT_NEAR(events.front().at, 0.5, 0.05);
}

TEST_F(RaceFlowTest, EscapePausesUntilThePlayerHasFinished) {
  race().StartGame();  // the racers on the grid: before that there is no race to pause
  Frames(1);
  auto press = [&] {
    engine::Input::Current().LoadScriptText("0f key press Escape");
    Frames(3);
  };
  press();
  EXPECT_TRUE(race().racePaused);
  press();
  EXPECT_FALSE(race().racePaused);
  // The second press left the race unpaused, so if the key still worked after the finish, the next
  // press would pause it.
  race().EndRace(2);
  press();
  EXPECT_FALSE(race().racePaused);
}

TEST_F(RaceFlowTest, FinishPaysTheRewardOfThePositionAndStoresItsUnlocks) {
  struct Case {
    int rank;
    int paid;
    const char* text;
  };
  // A position of 0 (never ranked) pays nothing either.
  for (const Case& c : std::vector<Case>{{1, 1500, "1,500"}, {2, 1000, "1,000"}, {4, 0, ""}, {0, 0, ""}}) {
    SCOPED_TRACE(c.rank);
    // Both the store and the currency, a static that outlives each case, are reset; otherwise the
    // winner's unlocks and money would carry over into the later ranks.
    store().Clear();
    moltarra::PlayerData::currency = 200;
    RaceManager& fresh = race();
    testing_support::LogCapture log;
    fresh.EndRace(c.rank);
    EXPECT_TRUE(fresh.raceCompleted);
    EXPECT_TRUE(log.Contains("You finished " + std::to_string(c.rank) + " in Circuit race"));
    EXPECT_EQ(moltarra::PlayerData::currency, 200 + c.paid);
    EXPECT_EQ(store().Has("Vexl R"), c.rank == 1);
    EXPECT_EQ(store().Has("Harbour"), c.rank == 1);
    // Second place is paid but unlocks nothing, and its text keeps both unlock headings with
    // nothing after them.
    if (c.paid > 0) {
      EXPECT_EQ(store().GetInt("Currency"), 200 + c.paid);
      EXPECT_EQ(hud().rewardText->text, std::string("Race Rewards : \nCurrency - $") + c.text +
                                            (c.rank == 1 ? "\nCar Unlock - Vexl R\nTrack Unlock - Harbour"
                                                         : "\nCar Unlock - \nTrack Unlock - "));
    }
  }
  // The last case cleared the store and unlocked nothing, so the key is absent here and reads as
  // 0.
  EXPECT_EQ(store().GetInt("Vexl R"), 0);
}

TEST_F(RaceFlowTest, RewardLogLineNamesTheUnlocks) {
  testing_support::LogCapture log;
  race().EndRace(1);
  // The log gives the plain number 1500, while the reward text on the screen groups it as 1,500.
  EXPECT_TRUE(log.Contains("Race Rewards - Currency : 1500 Car Unlock : Vexl R Track Unlock : Harbour"));
  EXPECT_EQ(store().GetInt("Vexl R"), 1);
  EXPECT_EQ(store().GetInt("Harbour"), 1);
}

TEST_F(RaceFlowTest, FinishSwitchesTheMinimapOff) {
  engine::SceneObject* minimap = engine::Find("Minimap_Camera");
  ASSERT_NE(minimap, nullptr);
  race().EndRace(3);
  EXPECT_FALSE(minimap->activeOwn());
}

TEST_F(RaceFlowTest, KnockedOutRacerIsAnnouncedRenamedAndLeavesTheRanking) {
  race().totalRacers = 4;
  race().SpawnRacers();
  Frames(1);
  Statistics* opponent = nullptr;
  for (Statistics* racer : Racers()) {
    if (!racer->isPlayer()) opponent = racer;
  }
  ASSERT_NE(opponent, nullptr);
  // A fixed name makes the expected texts known. The announcement uses the name without the suffix
  // that the knockout adds to the object.
  opponent->object().SetName("Rider7");
  EXPECT_EQ(ranking().currentRacers, 4);
  race().KnockoutRacer(opponent->object());
  EXPECT_TRUE(opponent->knockedOut);
  EXPECT_EQ(opponent->object().name(), "Rider7(K.O)");
  EXPECT_EQ(RaceInfoText(), "Rider7 has been knocked out");
  // The knockout lowers the count of racers still in the ranking from 4 to 3; the total stays at
  // 4.
  EXPECT_EQ(ranking().currentRacers, 3);
  EXPECT_EQ(ranking().totalRacers, 4);
  int ignore = engine::Layers::Index("IgnoreCollision");
  opponent->node().Walk([&](engine::Node& n) {
    // The walk visits the starting node too, and the layer is checked just for the nodes below it.
    if (&n != &opponent->node()) {
      EXPECT_EQ(n.object().layer(), ignore) << n.object().name();
    }
  });
  // An opponent's knockout leaves this flag alone; the player's own knockout sets it.
  EXPECT_FALSE(race().raceKO);

  race().KnockoutRacer(Player()->object());
  EXPECT_TRUE(race().raceKO);
}

TEST_F(RaceFlowTest, RespawnedRacerIgnoresCollisionsForThreeSeconds) {
  race().totalRacers = 1;
  race().SpawnRacers();
  Statistics& player = *Player();
  auto* body = player.GetComponent<engine::RigidBody>();
  // A body that is not kinematic can hold the velocities set here, which the respawn has to clear.
  // Gravity is off so that falling adds no speed of its own.
  body->SetKinematic(false);
  body->SetUseGravity(false);
  body->SetVelocity({8, 0, 3});
  body->SetAngularVelocity({0, 2, 0});
  engine::SceneObject& node = Object("Track/Path/003");
  race().RespawnRacer(player.object(), node, 3);
  // The racer is placed 2 units above the node and takes over its rotation.
  EXPECT_EQ(player.node().position(), node.node().position() + glm::vec3(0, 2, 0));
  EXPECT_EQ(player.node().rotation(), node.node().rotation());
  EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
  EXPECT_EQ(body->angularVelocity(), glm::vec3(0.0f));
  int ignore = engine::Layers::Index("IgnoreCollision");
  // Collects the distinct layers of all nodes below the racer's root, so a set with a single
  // member shows that they all share that layer.
  auto layersBelow = [&] {
    std::set<int> layers;
    for (engine::Node* child : player.node().children())
      child->Walk([&](engine::Node& n) { layers.insert(n.object().layer()); });
    return layers;
  };
  EXPECT_EQ(layersBelow(), std::set<int>{ignore});
  // The checks at 2.9 s and 3.1 s enclose the 3 s passed to the respawn.
  Seconds(2.9);
  EXPECT_EQ(layersBelow(), std::set<int>{ignore});
  Seconds(0.2);
  EXPECT_EQ(layersBelow(), std::set<int>{0});
  EXPECT_EQ(player.object().layer(), 0);
}

TEST_F(RaceFlowTest, NewGhostReplacesTheOldOneAndIsAPuppet) {
  race().totalRacers = 1;
  race().SpawnRacers();
  Statistics& player = *Player();
  // The player gets a camera and an audio source first, so that their absence on the ghost shows
  // they were removed from the copy.
  engine::CreateObject("Camera", &player.node())->AddComponent<engine::Camera>();
  player.object().AddComponent<engine::AudioSource>();
  auto* playerBody = player.GetComponent<engine::RigidBody>();
  playerBody->SetKinematic(false);
  playerBody->SetUseGravity(true);
  race().CreateGhostVehicle(player.object());
  // The reference turns false once its object is destroyed, which is how the test sees that the
  // second ghost replaced the first.
  engine::Ref<engine::SceneObject> first = race().activeGhostCar;
  Frames(1);
  race().CreateGhostVehicle(player.object());
  Frames(1);
  EXPECT_FALSE(first);
  engine::SceneObject* ghost = race().activeGhostCar.Get();
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->name(), "Ghost");
  EXPECT_EQ(ghost->tag(), "Untagged");
  EXPECT_EQ(ghost->node().position(), glm::vec3(0.0f));
  EXPECT_EQ(ghost->GetComponent<Statistics>(), nullptr);
  EXPECT_EQ(ghost->GetComponent<moltarra::ProgressTracker>(), nullptr);
  EXPECT_EQ(Racers().size(), 1u);
  auto* body = ghost->GetComponent<engine::RigidBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(body->useGravity());
  EXPECT_EQ(ghost->node().GetChild(0)->object().layer(), engine::Layers::Index("IgnoreCollision"));
  EXPECT_EQ(ghost->GetComponent<engine::AudioSource>(), nullptr);
  EXPECT_EQ(ghost->node().Find("Camera"), nullptr);
  // The player must keep its camera: the stripping may touch the ghost alone.
  EXPECT_NE(player.node().Find("Camera"), nullptr);
}

}  // namespace
