/*
 * Rides a vehicle through time trial laps by hand and checks which recording the ghost replays and
 * how the ghost looks, moves and vanishes. At the line the live samples are weighed against the
 * cached best lap, and the winner goes to a fresh copy of the vehicle held in the race's
 * activeGhostCar. One fixture starts the race directly and adds the recorder itself. The other
 * goes through StartGame, where the computer drives until a trigger event from the finish line
 * starts the race and sets a recorder going.
 */
#include <gtest/gtest.h>

#include "ai/OpponentControl.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "replay/GhostVehicle.h"
#include "support/LogCapture.h"
#include "support/RaceTrackFixture.h"
#include "track/TimeTrialConfig.h"
#include "vehicles/PlayerControl.h"

namespace {

using moltarra::GhostVehicle;
using moltarra::Statistics;
using RaceType = moltarra::RaceManager::RaceType;

// A time trial on the test track, its player ridden by the test with a ghost recorder on.
class GhostVehicleTest : public testing_support::RaceTrackTest {
 protected:
  void SetUp() override {
    RaceTrackTest::SetUp();
    // The race type is set before InitializeRace, so that the race is set up as a time trial from
    // the start.
    race()._raceType = RaceType::TimeTrial;
    race().InitializeRace();
    race().StartRace();
    player = Player();
    ASSERT_NE(player, nullptr);
    recorder = player->object().AddComponent<GhostVehicle>();
    recorder->record = true;
    Frames(1);
    u = player->node().position().z;
  }

  float lapLength() { return route().Length(); }
  // One lap from just past the line to just past it again.
  void RideLap(float speed) {
    // The target grows by whole laps instead of being measured from the vehicle. With a lap of
    // length L, the first ride ends at L + 2 and the second runs from there to 2L + 2, so each
    // ride crosses the line once.
    line += lapLength();
    Ride(*player, u, line + 2, speed);
    u = line + 2;
  }
  // Looks the ghost up afresh on each call, because a finished lap can replace the copy. Returns
  // null when no ghost is riding, so tests assert on it before they use it.
  GhostVehicle* ghost() {
    engine::SceneObject* copy = race().activeGhostCar.Get();
    return copy ? copy->GetComponent<GhostVehicle>() : nullptr;
  }
  int GhostCount() {
    int count = 0;
    // Only components with play set count as ghosts, which leaves out the player's own recorder.
    for (GhostVehicle* each : engine::FindComponents<GhostVehicle>()) count += each->play ? 1 : 0;
    return count;
  }

  Statistics* player = nullptr;
  GhostVehicle* recorder = nullptr;
  float u = 0;
  float line = 0;
};

TEST_F(GhostVehicleTest, EachLapHandsTheGhostTheBestRecording) {
  RideLap(30);  // first lap: always its own ghost
  ASSERT_NE(ghost(), nullptr);
  // Shared blocks prove that the ghost was given this very recording, which equal poses alone
  // would not.
  EXPECT_TRUE(ghost()->vehiclePosition.SharesBlocksWith(recorder->vehiclePositionCache));
  // The ride ends 2 past the line, about 0.07 s at speed 30, so a recording that began anew at the
  // line holds only a few samples.
  EXPECT_LT(recorder->vehiclePosition.size(), 10u) << "the live recording starts again each lap";
  GhostVehicle::Samples firstLap = recorder->vehiclePositionCache;

  RideLap(40);  // faster: it becomes the best and the ghost rides it
  GhostVehicle::Samples fastLap = recorder->vehiclePositionCache;
  EXPECT_FALSE(fastLap.SharesBlocksWith(firstLap));
  // Samples are taken over time and not over distance, so a faster lap has fewer of them.
  EXPECT_LT(fastLap.size(), firstLap.size());
  EXPECT_TRUE(ghost()->vehiclePosition.SharesBlocksWith(fastLap));

  RideLap(20);  // slower: the best lap rides again, from its start
  EXPECT_TRUE(recorder->vehiclePositionCache.SharesBlocksWith(fastLap));
  ASSERT_NE(ghost(), nullptr);
  EXPECT_TRUE(ghost()->vehiclePosition.SharesBlocksWith(fastLap));
  EXPECT_LT(ghost()->progress(), 20) << "the new ghost rides from the best lap's start";
  EXPECT_EQ(GhostCount(), 1);
}

TEST_F(GhostVehicleTest, ALapAsFastAsTheBestMakesNoNewGhost) {
  // Laps counted in whole frames, so two of them take exactly the same time.
  auto lapOfFrames = [&](int frames, std::vector<engine::SceneObject*>* made) {
    // Held as a reference taken before the lap, so that the loop below collects only ghosts that
    // appear during this lap.
    engine::Ref<engine::SceneObject> before = race().activeGhostCar;
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      engine::SceneObject* now = race().activeGhostCar.Get();
      if (made && now && now != before.Get()) made->push_back(now);
    }
    // The nodes were not ridden, so the flag stands in for them. It is set again for each lap,
    // right before the trigger that ends it.
    player->passedAllNodes = true;
    player->HandleTriggerEntered(Object("Track/FinishLine"));
  };
  lapOfFrames(700, nullptr);
  lapOfFrames(600, nullptr);  // faster: the best lap and its ghost
  const float best = player->currentBestTime();
  GhostVehicle::Samples bestLap = recorder->vehiclePositionCache;
  engine::Ref<engine::SceneObject> running = race().activeGhostCar;
  ASSERT_TRUE(running);
  std::vector<engine::SceneObject*> made;
  lapOfFrames(600, &made);
  engine::SceneObject* after = race().activeGhostCar.Get();
  // The running ghost may have played its last sample by now, so a null ghost passes too. What
  // fails is a different copy, either during the lap or after the trigger.
  EXPECT_TRUE(made.empty() && (!after || after == running.Get())) << "no new ghost for an equal lap";
  EXPECT_TRUE(recorder->vehiclePositionCache.SharesBlocksWith(bestLap)) << "the best lap stays the earlier one";
  EXPECT_EQ(player->currentBestTime(), best);
  EXPECT_LT(recorder->vehiclePosition.size(), 5u) << "the live recording starts again all the same";
}

TEST_F(GhostVehicleTest, TheGhostIsASeeThroughCopyThatNothingHits) {
  RideLap(30);
  engine::SceneObject& copy = *race().activeGhostCar;
  EXPECT_EQ(copy.name(), "Ghost");
  EXPECT_EQ(copy.tag(), "Untagged");
  int ignore = engine::Layers::Index("IgnoreCollision");
  // The layer is checked on the direct children of the copy, not on its root.
  for (engine::Node* child : copy.node().children())
    EXPECT_EQ(child->object().layer(), ignore) << child->object().name();
  auto seeThrough = engine::Material::Load("Material/GhostMaterial");
  auto renderers = copy.FindAllInChildren<engine::Renderer>();
  EXPECT_FALSE(renderers.empty());
  for (auto* renderer : renderers) EXPECT_EQ(renderer->firstMaterial(), seeThrough);
  EXPECT_EQ(copy.GetComponent<Statistics>(), nullptr);
  EXPECT_FALSE(ghost()->record);
}

TEST_F(GhostVehicleTest, AGhostShowsEverySampleButTheFirstThenVanishes) {
  // Drops what was recorded during SetUp, so that the eight steps below give exactly eight
  // samples.
  recorder->ClearValues();
  for (int step = 0; step < 8; ++step) {
    // The z value carries the sample's index: sample 3 stands at 103, so a shown pose tells which
    // sample it came from.
    player->node().SetWorldPose({0, 0, static_cast<float>(100 + step)}, glm::quat(1, 0, 0, 0));
    Frames(1, engine::Time::kFixedStepTime);
  }
  recorder->record = false;
  ASSERT_EQ(recorder->vehiclePosition.size(), 8u);
  race().CreateGhostVehicle(player->object());
  engine::Ref<engine::SceneObject> copy = race().activeGhostCar;
  // The first step already shows sample 1 at z 101, and the seventh shows sample 7 at 107. Sample
  // 0 is never seen, and the eighth step removes the copy.
  for (int shown = 1; shown < 8; ++shown) {
    Frames(1, engine::Time::kFixedStepTime);
    ASSERT_TRUE(copy) << "gone before sample " << shown;
    EXPECT_EQ(ghost()->progress(), shown);
    EXPECT_FLOAT_EQ(copy->node().position().z, 100.0f + static_cast<float>(shown));
  }
  Frames(1, engine::Time::kFixedStepTime);
  EXPECT_FALSE(copy) << "the ghost vanishes after its last sample";
}

TEST_F(GhostVehicleTest, ARecorderWithoutWheelsSaysSoAndRecordsNothing) {
  testing_support::LogCapture log;
  // A new object has no wheels beneath it, which is what the recorder complains about.
  engine::SceneObject* bare = engine::CreateObject("Bare");
  auto* lone = bare->AddComponent<GhostVehicle>();
  lone->record = true;
  Frames(5);
  EXPECT_TRUE(log.Contains("No wheels found! Please tag your wheel transforms 'Wheel'"));
  EXPECT_TRUE(lone->vehiclePosition.empty());
  lone->UseCachedValues();  // nothing cached: nothing changes
  EXPECT_TRUE(lone->vehiclePosition.empty());
}

// The time trial's start, from the start point to the line.
class TimeTrialStartTest : public testing_support::RaceTrackTest {
 protected:
  void SetUp() override {
    RaceTrackTest::SetUp();
    race()._raceType = RaceType::TimeTrial;
    // The test racer carries no driver of its own: the player's gets one, as the shipped vehicles have.
    Object("Templates/PlayerRacer").AddComponent<moltarra::PlayerControl>();
    // The game starts after the template has its driver, so the player's vehicle made from it has
    // one to switch on at the line.
    race().StartGame();
    Frames(2);
    player = Player();
    ASSERT_NE(player, nullptr);
  }
  // Hands the finish line's collider straight to the handler, so no physics contact is needed. It
  // needs the TimeTrialConfig still on the player, and that component is gone about a second after
  // the crossing.
  void CrossTheLine() {
    auto* line = Object("Track/FinishLine").GetComponent<engine::Collider>();
    ASSERT_NE(line, nullptr);
    engine::TriggerEvent event;
    event.otherCollider = line;
    player->GetComponent<moltarra::TimeTrialConfig>()->OnTriggerEntered(event);
  }
  // False both when the component is missing and when it is disabled, so it holds however the
  // computer gives up control.
  bool ComputerDrives() {
    auto* driver = player->GetComponent<moltarra::OpponentControl>();
    return driver && driver->enabled();
  }
  Statistics* player = nullptr;
};

TEST_F(TimeTrialStartTest, TheComputerRidesUpToTheLineWhereThePlayerTakesOver) {
  ASSERT_NE(player->GetComponent<moltarra::TimeTrialConfig>(), nullptr);
  EXPECT_TRUE(ComputerDrives());
  EXPECT_EQ(RaceInfoText(), "Auto Drive...");
  EXPECT_FALSE(race().raceStarted);
  Seconds(4.5);
  EXPECT_EQ(RaceInfoText(), "Auto Drive...");
  // The text goes between 4.5 and 5.5 seconds after the start. Its going does not start the race,
  // which waits for the line.
  Seconds(1);
  EXPECT_EQ(RaceInfoText(), "");
  EXPECT_FALSE(race().raceStarted);

  CrossTheLine();
  EXPECT_EQ(CountdownText(), "GO!");
  EXPECT_TRUE(race().raceStarted);
  EXPECT_FALSE(ComputerDrives());
  auto* input = player->GetComponent<moltarra::PlayerControl>();
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(input->enabled());
  ASSERT_NE(player->GetComponent<GhostVehicle>(), nullptr);
  EXPECT_TRUE(player->GetComponent<GhostVehicle>()->record);
  Seconds(1.1);
  EXPECT_EQ(CountdownText(), "");
  EXPECT_EQ(player->GetComponent<moltarra::TimeTrialConfig>(), nullptr);
}

TEST_F(TimeTrialStartTest, AVehicleThatCarriesAGhostRecorderGetsNoSecond) {
  auto* own = player->object().AddComponent<GhostVehicle>();
  // Switched off on purpose: if it is still off after the crossing, the vehicle's own recorder was
  // left as it was.
  own->record = false;
  CrossTheLine();
  EXPECT_EQ(player->object().GetComponents<GhostVehicle>().size(), 1u);
  EXPECT_FALSE(own->record);
}

TEST_F(TimeTrialStartTest, OtherTriggersDoNothing) {
  auto* checkpoint = Object("Track/Checkpoints").FindInChildren<engine::Collider>();
  ASSERT_NE(checkpoint, nullptr);
  engine::TriggerEvent event;
  event.otherCollider = checkpoint;
  player->GetComponent<moltarra::TimeTrialConfig>()->OnTriggerEntered(event);
  Frames(2);
  EXPECT_FALSE(race().raceStarted);
  EXPECT_NE(CountdownText(), "GO!");
}

}  // namespace
