#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsEvents.h"
#include "replay/GhostFile.h"
#include "support/LogCapture.h"
#include "support/RaceTrackFixture.h"
#include "track/TimeTrialConfig.h"
#include "vehicles/PlayerControl.h"

namespace {

using moltarra::GhostFile;
using moltarra::GhostVehicle;
using moltarra::Statistics;
using RaceType = moltarra::RaceManager::RaceType;

// A time trial on the test track whose best lap may be kept from an earlier run: the
// run starts at the line and the test rides the player's laps.
class KeptGhostTest : public testing_support::RaceTrackTest {
 protected:
  void SetUp() override {
    RaceTrackTest::SetUp();
    race()._raceType = RaceType::TimeTrial;
    Object("Templates/PlayerRacer").AddComponent<moltarra::PlayerControl>();
  }
  // A kept lap for this track: `samples` poses along the route's first metres.
  GhostFile::Lap KeepLap(float time, int samples) {
    GhostFile::Lap lap;
    lap.time = time;
    for (int i = 0; i < samples; ++i) {
      glm::vec3 at = RidePosition(static_cast<float>(i) * 0.5f);
      lap.samples.push_back(GhostVehicle::VehiclePositions(at, glm::quat(1, 0, 0, 0), {i, 0, 0}, {0, 0, 0}));
    }
    EXPECT_TRUE(GhostFile::Save(GhostFile::CurrentTrack(), lap));
    return lap;
  }
  void StartAtTheLine() {
    race().StartGame();
    Frames(2);
    player = Player();
    ASSERT_NE(player, nullptr);
    PlaceAt(*player, -1);
    auto* line = Object("Track/FinishLine").GetComponent<engine::Collider>();
    engine::TriggerEvent event;
    event.otherCollider = line;
    player->GetComponent<moltarra::TimeTrialConfig>()->OnTriggerEntered(event);
    Frames(1);
    recorder = player->GetComponent<GhostVehicle>();
    ASSERT_NE(recorder, nullptr);
    u = 0;
  }
  void RideLap(float speed) {
    line += route().Length();
    Ride(*player, u, line + 2, speed);
    u = line + 2;
  }
  GhostVehicle* ghost() {
    engine::SceneObject* copy = race().activeGhostCar.Get();
    return copy ? copy->GetComponent<GhostVehicle>() : nullptr;
  }
  std::optional<GhostFile::Lap> Kept() { return GhostFile::Load(GhostFile::CurrentTrack()); }

  Statistics* player = nullptr;
  GhostVehicle* recorder = nullptr;
  float u = 0;
  float line = 0;
};

TEST_F(KeptGhostTest, TheKeptLapRidesFromTheLineUntilAFasterLapReplacesIt) {
  const float lapAt30 = route().Length() / 30.0f;
  GhostFile::Lap kept = KeepLap(lapAt30, 400);
  StartAtTheLine();
  EXPECT_EQ(GhostFile::CurrentTrack(), "TestTrack");
  ASSERT_NE(ghost(), nullptr) << "the kept lap rides from the start of the first lap";
  EXPECT_TRUE(ghost()->play);
  ASSERT_EQ(ghost()->vehiclePosition.size(), kept.samples.size());
  Frames(3, engine::Time::kFixedStepTime);
  EXPECT_EQ(ghost()->object().node().position(), kept.samples[static_cast<size_t>(ghost()->progress())].pos);
  EXPECT_FLOAT_EQ(player->currentBestTime(), lapAt30);

  RideLap(20);  // slower than the kept lap: the kept one rides again and stays in the file
  ASSERT_NE(ghost(), nullptr);
  EXPECT_EQ(ghost()->vehiclePosition.size(), kept.samples.size());
  EXPECT_LT(ghost()->progress(), 20) << "from the kept lap's start";
  EXPECT_FLOAT_EQ(Kept()->time, lapAt30);

  RideLap(45);  // faster: it becomes the ghost and the kept lap
  ASSERT_TRUE(Kept());
  EXPECT_FLOAT_EQ(Kept()->time, player->currentBestTime());
  EXPECT_LT(player->currentBestTime(), lapAt30);
  EXPECT_EQ(Kept()->samples.size(), recorder->vehiclePositionCache.size());
  EXPECT_EQ(ghost()->vehiclePosition.size(), recorder->vehiclePositionCache.size());
}

TEST_F(KeptGhostTest, WithoutAKeptLapTheFirstLapIsKept) {
  StartAtTheLine();
  EXPECT_EQ(ghost(), nullptr) << "no ghost before the first lap is done";
  RideLap(30);
  ASSERT_TRUE(Kept());
  EXPECT_FLOAT_EQ(Kept()->time, player->currentBestTime());
  ASSERT_NE(ghost(), nullptr);
  const size_t firstLap = Kept()->samples.size();
  RideLap(25);  // slower: the file keeps the first lap
  EXPECT_EQ(Kept()->samples.size(), firstLap);
}

// The log names a kept lap's time as the HUD shows the best lap: hundredths cut, not rounded.
TEST_F(KeptGhostTest, TheLogWritesAKeptLapsTimeAsTheHudDoes) {
  testing_support::LogCapture log;
  KeepLap(74.609f, 10);
  ASSERT_TRUE(Kept());
  EXPECT_EQ(moltarra::RaceManager::FormatTime(74.609f), "01:14:60");
  EXPECT_TRUE(log.Contains("Best lap of \"TestTrack\" (01:14:60) kept in")) << log.text();
  EXPECT_TRUE(log.Contains("Best lap of \"TestTrack\" (01:14:60) loaded for the ghost")) << log.text();
}

TEST_F(KeptGhostTest, ADamagedKeptLapIsSetAsideAndTheRunGoesOnWithoutIt) {
  KeepLap(5, 100);
  const auto file = GhostFile::PathFor(GhostFile::CurrentTrack());
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 100);
  testing_support::LogCapture log;
  StartAtTheLine();
  EXPECT_EQ(log.CountOf("Ghost file"), 1) << log.text();
  EXPECT_EQ(ghost(), nullptr);
  EXPECT_TRUE(race().raceStarted);
  RideLap(30);
  ASSERT_TRUE(Kept()) << "the first lap is kept in place of the damaged file";
  EXPECT_FLOAT_EQ(Kept()->time, player->currentBestTime());
}

}  // namespace
