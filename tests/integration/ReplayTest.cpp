#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/app/AppOptions.h"
#include "platform/core/Node.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneManager.h"
#include "race/PlayerData.h"
#include "replay/ReplayManager.h"
#include "support/LogCapture.h"
#include "support/RaceTrackFixture.h"
#include "support/WholeRace.h"

namespace {

using moltarra::RaceManager;
using moltarra::ReplayManager;
using moltarra::Statistics;

// A whole three-lap race on the test track recorded with the replay on, then replayed.
class ReplayTest : public testing_support::RaceTrackTest {
 protected:
  void SetUp() override {
    moltarra::PlayerData::currency = 0;
    engine::SceneManager::LoadScene("TestTrackRig");
    Frames(2);
    ASSERT_NE(RaceManager::Instance(), nullptr);
    ASSERT_NE(ReplayManager::Instance(), nullptr);
  }

  // Rides every racer at its own steady speed, its wheels turning and its chassis leaning
  // with the distance ridden, until the player has finished.
  void RunRace() {
    race()._raceType = RaceManager::RaceType::Circuit;
    race().totalLaps = 3;
    race().totalRacers = 4;
    race().enableReplay = true;
    race().StartGame();
    std::map<Statistics*, float> ridden;
    float speed = 30;
    for (Statistics* racer : Racers()) ridden[racer] = racer->node().position().z, speeds[racer] = speed += 2;
    double end = engine().time().time() + 120;
    while (engine().time().time() < end && !race().raceCompleted) {
      if (race().raceStarted) {
        for (auto& [racer, u] : ridden) {
          u += speeds[racer] / 60.0f;
          PlaceAt(*racer, u);
          engine::Node& root = racer->node();
          root.Find("Wheel Front")->SetLocalEuler({std::fmod(u * 40, 360.0f) - 180, 0, 0});
          root.Find("Chassis")->SetLocalEuler({0, 0, std::sin(u * 0.1f) * 20});
        }
      }
      Frames(1);
    }
  }

  std::map<Statistics*, float> speeds;
  testing_support::LogCapture log;
};

TEST_F(ReplayTest, AReplayedRaceShowsTheRecordedPosesSampleForSample) {
  RunRace();
  ASSERT_TRUE(race().raceCompleted);
  ReplayManager& replay = *ReplayManager::Instance();
  EXPECT_FALSE(replay.record) << "recording stops at the end of the race";
  ASSERT_EQ(replay.racers.size(), 4u);
  int samples = replay.GetMaxProgress();
  EXPECT_GT(samples, 50 * 20) << "the whole race is recorded";
  for (const auto& slot : replay.racers) ASSERT_EQ(static_cast<int>(slot.racerPosition.size()), samples);
  std::vector<moltarra::PoseSamples<ReplayManager::RacerPositions>> recorded;
  for (const auto& slot : replay.racers) recorded.push_back(slot.racerPosition);

  replay.ViewReplay();
  EXPECT_TRUE(race().viewingReplay);
  for (int shown = 1; shown < samples - 1; ++shown) {
    Frames(1, engine::Time::kFixedStepTime);
    ASSERT_EQ(replay.progress, shown);
    for (size_t i = 0; i < replay.racers.size(); ++i) {
      const auto& want = recorded[i][static_cast<size_t>(shown)];
      engine::Node& root = replay.racers[i].racer->node();
      ASSERT_EQ(root.position(), want.pos) << "racer " << i << " sample " << shown;
      ASSERT_LT(1 - std::abs(glm::dot(root.rotation(), want.rot)), 1e-6f) << "racer " << i << " sample " << shown;
      ASSERT_NEAR(root.Find("Wheel Rear")->localEuler().x, want.wheelRot().x, 1e-3f);
      glm::vec3 lean = root.Find("Chassis")->localEuler();
      ASSERT_NEAR(lean.z, want.chassisRot().z, 1e-3f);
    }
  }
  // The racers are puppets now: nothing but the replay moves them.
  for (const auto& slot : replay.racers) EXPECT_EQ(slot.racer->GetComponent<moltarra::ProgressTracker>(), nullptr);
  Frames(1, engine::Time::kFixedStepTime);
  EXPECT_EQ(replay.progress, 0) << "the replay starts again after its last sample";
}

}  // namespace

namespace {

// Two runs of the same seed's race in fresh engines, each recorded: the shipped bikes on
// the shipped test track with the computer at every racer's controls.
class ReplayRepeatTest : public ::testing::Test {
 protected:
  using Recording = std::vector<moltarra::PoseSamples<ReplayManager::RacerPositions>>;

  static std::string Bytes(const Recording& recording) {
    std::string bytes;
    for (const auto& slot : recording) {
      for (size_t i = 0; i < slot.size(); ++i) {
        bytes.append(reinterpret_cast<const char*>(&slot[i]), sizeof(ReplayManager::RacerPositions));
      }
    }
    return bytes;
  }

  // Runs the race and hands `then` the engine with the recorded race still loaded.
  static Recording RecordRace(const std::function<void(engine::Engine&, ReplayManager&)>& then = {}) {
    testing_support::TempDir data;
    engine::Store store(data.path() / "settings.db");
    engine::Store::SetCurrent(&store);
    Recording recording;
    {
      engine::Engine engine(77);
      moltarra::PlayerData::LoadCurrency();
      testing_support::WholeRaceSettings settings;
      settings.track = engine::AssetPaths::Resolve("tracks/TestTrack.json");
      settings.laps = 1;
      settings.opponents = 3;
      settings.timeLimit = 120;
      settings.adjust = [](RaceManager& race) { race.enableReplay = true; };
      testing_support::WholeRaceOutcome outcome = testing_support::RunWholeRace(engine, settings);
      EXPECT_TRUE(outcome.started);
      if (ReplayManager* replay = ReplayManager::Instance()) {
        for (const auto& slot : replay->racers) recording.push_back(slot.racerPosition);
        if (then) then(engine, *replay);
      }
    }
    engine::AppOptions::Current().track.clear();
    engine::Store::SetCurrent(nullptr);
    return recording;
  }
};

TEST_F(ReplayRepeatTest, AReplayOfTheSameSeedsRaceMatchesASecondRecordingByteForByte) {
  Recording first = RecordRace();
  ASSERT_EQ(first.size(), 4u);
  ASSERT_GT(first[0].size(), 50u * 10) << "the whole race is recorded";
  Recording second;
  // The second run of the race is recorded, then replayed: every pose shown is the
  // first run's.
  int compared = 0;
  second = RecordRace([&](engine::Engine& engine, ReplayManager& replay) {
    ASSERT_TRUE(RaceManager::Instance()->raceCompleted);
    replay.ViewReplay();
    const int samples = replay.GetMaxProgress();
    for (int shown = 1; shown < samples - 1; ++shown) {
      engine.Tick(engine::Time::kFixedStepTime);
      ASSERT_EQ(replay.progress, shown);
      // The racers become puppets 0.1 s after the replay opens; from then on every pose is exact.
      if (shown <= 10) continue;
      for (size_t i = 0; i < replay.racers.size(); ++i) {
        const auto& want = first[i][static_cast<size_t>(shown)];
        engine::Node& root = replay.racers[i].racer->node();
        const glm::vec3 at = root.position();
        const glm::quat facing = root.rotation();
        ASSERT_LT(glm::distance(at, want.pos), 1e-4f) << "racer " << i << " sample " << shown;
        // The physics hands the pose back through its own number type: equal to rounding.
        ASSERT_LT(1 - std::abs(glm::dot(facing, want.rot)), 1e-6f) << "racer " << i << " sample " << shown;
        ++compared;
      }
    }
  });
  ASSERT_EQ(second.size(), first.size());
  ASSERT_EQ(second[0].size(), first[0].size()) << "the same race, step for step";
  EXPECT_TRUE(Bytes(first) == Bytes(second)) << "the two recordings differ";
  EXPECT_GT(compared, 4 * 500);
}

}  // namespace
