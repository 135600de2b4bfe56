/*
 * Records known poses for the racers and checks how the replay plays them back: speed, pause,
 * rewind, restart, cameras and panel buttons. Recording and playback both advance by one fixed
 * step at a time, so after n steps at normal speed the racers show sample n. The order is register
 * the racers, record, stop recording, mark the race completed, then view. The pose encodes the
 * step number, so a racer's z tells which sample is on screen.
 */
#include <gtest/gtest.h>

#include "camera/CameraSwitcher.h"
#include "camera/PlayerCamera.h"
#include "camera/ReplayCamera.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Node.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"
#include "replay/ReplayManager.h"
#include "support/LogCapture.h"
#include "support/RaceTrackFixture.h"

namespace {

using moltarra::ReplayManager;

// The test track's racers, registered with the replay and moved by hand, one known pose
// per fixed step: racer i stands at x = i, z = step, its wheel spun and its chassis leant.
class ReplayManagerTest : public testing_support::RaceTrackTest {
 protected:
  void SetUp() override {
    RaceTrackTest::SetUp();
    race().StartGame();
    Frames(1);
    replay = ReplayManager::Instance();
    ASSERT_NE(replay, nullptr);
  }

  static glm::vec3 PlaceOf(size_t racer, int step) { return {static_cast<float>(racer), 0, static_cast<float>(step)}; }

  // Turns only the front wheel, so a rear wheel that spins in the replay got its angle from the
  // recording. The remainders keep the angles below 90 and 30 degrees, so that for small steps
  // they read back as the step itself.
  void Pose(int step) {
    auto racers = Racers();
    for (size_t i = 0; i < racers.size(); ++i) {
      engine::Node& root = racers[i]->node();
      root.SetWorldPose(PlaceOf(i, step), glm::quat(1, 0, 0, 0));
      if (engine::Node* wheel = root.Find("Wheel Front")) wheel->SetLocalEuler({static_cast<float>(step % 90), 0, 0});
      if (engine::Node* chassis = root.Find("Chassis")) chassis->SetLocalEuler({0, 0, static_cast<float>(step % 30)});
    }
  }

  // Records `steps` fixed steps, one pose each, then stops recording as the race end does.
  void Record(int steps) {
    // The racers are registered before recording is switched on, so the first step already has a
    // slot to write to.
    replay->AddRacers(Racers());
    replay->record = true;
    for (int step = 0; step < steps; ++step) {
      Pose(step);
      FixedSteps(1);
    }
    replay->record = false;
  }

  // Makes each frame exactly one fixed step long, so counts of frames, samples and playback steps
  // agree.
  void FixedSteps(int count) { Frames(count, engine::Time::kFixedStepTime); }

  void OpenReplay() {
    // ViewReplay does nothing until the race is completed, so the flag is set first.
    race().raceCompleted = true;
    replay->ViewReplay();
  }

  // The step whose pose racer 0 shows (its z).
  // (The racers lose their statistics once the replay has made them puppets.)
  float ShownStep() { return replay->racers[0].racer->node().position().z; }

  ReplayManager* replay = nullptr;
  testing_support::LogCapture log;
};

TEST_F(ReplayManagerTest, PressingTheActiveSpeedAgainReturnsToNormalSpeed) {
  replay->AdjustSpeed(2);
  // The same speed twice acts as a toggle: the first call sets 2, the second puts 1 back, and both
  // are logged.
  replay->AdjustSpeed(2);
  EXPECT_EQ(replay->speed(), 1);
  EXPECT_TRUE(log.Contains("Playback Speed : 2\n"));
  EXPECT_TRUE(log.Contains("Playback Speed : 1\n"));
  EXPECT_LT(log.text().find("Playback Speed : 2"), log.text().find("Playback Speed : 1"));
}

TEST_F(ReplayManagerTest, PauseWorksOnlyWhileTheReplayIsShown) {
  Record(50);
  // The replay is not open yet, so this pause has no effect and the speed stays 1.
  replay->PauseReplay();
  EXPECT_EQ(replay->speed(), 1);
  OpenReplay();
  FixedSteps(10);
  replay->AdjustSpeed(4);
  replay->PauseReplay();
  EXPECT_EQ(replay->speed(), 0);
  // At speed 0 further steps leave the progress where it is.
  int held = replay->progress;
  FixedSteps(5);
  EXPECT_EQ(replay->progress, held);
  // The speed before the pause was 4, but it is not remembered: the second call sets 1.
  replay->PauseReplay();
  EXPECT_EQ(replay->speed(), 1) << "a pause from any speed resumes at normal speed";
}

TEST_F(ReplayManagerTest, NearTheStartPausesAndRewindsGiveWayToNormalSpeed) {
  Record(50);
  OpenReplay();
  FixedSteps(1);
  ASSERT_EQ(replay->progress, 1);
  // So close to the start a pause does not last: one step later the speed is 1 again.
  replay->PauseReplay();
  FixedSteps(1);
  EXPECT_EQ(replay->speed(), 1);
  FixedSteps(8);
  replay->AdjustSpeed(-4);
  FixedSteps(3);  // 10 -> 6 -> 2: forward again from there
  EXPECT_EQ(replay->speed(), 1);
  EXPECT_EQ(replay->progress, 2);
  FixedSteps(1);
  EXPECT_EQ(replay->progress, 3);
}

TEST_F(ReplayManagerTest, ARewindPastTheFirstSampleStopsThere) {
  Record(50);
  OpenReplay();
  FixedSteps(5);
  // From sample 5 this step would land on -35. Progress is held at 0 instead and the speed goes
  // back to 1, so the index never leaves the recording.
  replay->AdjustSpeed(-40);
  FixedSteps(1);
  EXPECT_EQ(replay->progress, 0);
  EXPECT_EQ(replay->speed(), 1);
  FixedSteps(1);
  EXPECT_FLOAT_EQ(ShownStep(), 1);
}

TEST_F(ReplayManagerTest, TheEndRestartsWithAFadeAndNeverShowsTheLastSample) {
  // Twenty samples have the indices 0 to 19, and playback gives way to a restart on reaching 19.
  Record(20);
  OpenReplay();
  std::vector<float> shown;
  for (int i = 0; i < 21; ++i) {
    FixedSteps(1);
    shown.push_back(ShownStep());
  }
  // Samples 1..18, then the restart step (progress 19 = last index) leaves the pose, then 1 again.
  for (int i = 0; i < 18; ++i) EXPECT_FLOAT_EQ(shown[static_cast<size_t>(i)], static_cast<float>(i + 1));
  EXPECT_FLOAT_EQ(shown[18], 18) << "the last sample is not shown";
  EXPECT_FLOAT_EQ(shown[19], 1);
  // The restart sets progress to 0 in step 19, and steps 20 and 21 bring it to 2.
  EXPECT_EQ(replay->progress, 2);
  for (float step : shown) EXPECT_NE(step, 19);
}

TEST_F(ReplayManagerTest, TheRestartFadesTheScreen) {
  Record(20);
  OpenReplay();
  // Thirty steps run past the end of the twenty samples, so one restart with its own fade has
  // already happened.
  FixedSteps(30);
  // Clears the alpha left by that earlier fade, so the value checked below can come only from the
  // explicit restart.
  hud().screenFade->color.w = 0;
  replay->RestartReplay();
  EXPECT_EQ(replay->progress, 0);
  EXPECT_GT(hud().screenFade->color.w, 0.5f);
}

TEST_F(ReplayManagerTest, PlaybackPosesEveryWheelWithTheFirstWheelsSpinAndTheChassisWithItsAngles) {
  Record(40);
  OpenReplay();
  // Step 25 lies below both remainders used in Pose, so wheel and chassis angles should read
  // exactly 25.
  FixedSteps(25);
  // Racer 1 stands at x = 1, so a mix-up with racer 0's samples would show in the position.
  engine::Node& root = replay->racers[1].racer->node();
  EXPECT_EQ(root.position(), PlaceOf(1, 25));
  for (engine::Node* wheel : {root.Find("Wheel Front"), root.Find("Wheel Rear")}) {
    ASSERT_NE(wheel, nullptr);
    glm::vec3 euler = wheel->localEuler();
    EXPECT_NEAR(euler.x, 25, 1e-3);
    EXPECT_NEAR(euler.y, 0, 1e-3);
    EXPECT_NEAR(euler.z, 0, 1e-3);
  }
  EXPECT_NEAR(root.Find("Chassis")->localEuler().z, 25, 1e-3);
}

TEST_F(ReplayManagerTest, ARacerWithoutWheelsOrChassisIsStillRecordedAndReplayed) {
  // A bare racer: a body and statistics, nothing tagged "Wheel", no "Chassis".
  engine::SceneObject* bare = engine::CreateObject("Bare");
  // A kinematic body is not moved by forces or gravity, so the object stays where Pose puts it.
  bare->AddComponent<engine::RigidBody>()->SetKinematic(true);
  bare->AddComponent<moltarra::Statistics>();
  Frames(1);
  Record(30);
  EXPECT_TRUE(log.Contains("No wheels were found in one or more racers!"));
  const ReplayManager::Racers* slot = nullptr;
  // The slot is searched by object, so the test does not depend on the order in which the racers
  // were registered.
  for (const auto& each : replay->racers) {
    if (each.racer.Get() == bare) slot = &each;
  }
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->racerPosition.size(), 30u);
  // With no wheel or chassis to read, the angles are stored as zero while the position is still
  // recorded.
  EXPECT_EQ(slot->racerPosition[7].wheelRot(), glm::vec3(0.0f));
  EXPECT_EQ(slot->racerPosition[7].chassisRot(), glm::vec3(0.0f));
  OpenReplay();
  FixedSteps(12);
  // Compared with the recorded sample and not with a computed place, since the index of this racer
  // is not known here.
  EXPECT_EQ(bare->node().position(), slot->racerPosition[12].pos);
}

TEST_F(ReplayManagerTest, ExitThenViewContinuesWithTheSameCamera) {
  Record(60);
  ASSERT_NE(engine::FindComponent<moltarra::PlayerCamera>(), nullptr);
  // Called before the race is completed to show that the request is refused.
  replay->ViewReplay();
  EXPECT_FALSE(race().viewingReplay) << "no replay before the race is completed";
  OpenReplay();
  EXPECT_TRUE(race().viewingReplay);
  EXPECT_TRUE(hud().replayPanel->activeOwn());
  FixedSteps(10);
  replay->ExitReplay();
  EXPECT_FALSE(race().viewingReplay);
  EXPECT_FALSE(hud().replayPanel->activeOwn());
  FixedSteps(5);
  // Ten steps while shown and five after the exit make 15. Viewing again goes on from there with
  // 16 and does not start over.
  EXPECT_EQ(replay->progress, 15) << "the racers replay on behind the result panels";
  replay->ViewReplay();
  FixedSteps(1);
  EXPECT_EQ(replay->progress, 16);
  // Opening the replay twice must not leave two replay cameras.
  EXPECT_EQ(engine::FindComponents<moltarra::ReplayCamera>().size(), 1u);
}

TEST_F(ReplayManagerTest, ThePanelsButtonsDriveThePlaybackAndTheBarShowsHowFarItHasGot) {
  engine().SetWatched(true);  // the bar only shows
  Record(100);
  // Goes through the button itself, so the wiring from panel to replay is tested along with the
  // replay.
  auto press = [&](const std::string& path) {
    auto* button = Object(path).GetComponent<engine::ui::Button>();
    ASSERT_NE(button, nullptr) << path;
    button->Press();
  };
  Object("HUD/Canvas/Race Complete Panel").SetActive(true);  // the result shown
  press("HUD/Canvas/Race Complete Panel/Card/View Replay");
  EXPECT_FALSE(race().viewingReplay) << "no replay before the race is completed";
  race().raceCompleted = true;
  press("HUD/Canvas/Race Complete Panel/Card/View Replay");
  ASSERT_TRUE(race().viewingReplay);
  FixedSteps(10);
  press("HUD/Canvas/Replay Panel/Controls/Forward 4");
  EXPECT_EQ(replay->speed(), 4);
  FixedSteps(10);
  // Ten steps at speed 1 and ten at speed 4 give 10 + 40 = 50.
  EXPECT_EQ(replay->progress, 50);
  Frames(1, engine::Time::kFixedStepTime);
  // The bar shows progress over the 100 recorded samples, so sample 50 would fill half of it.
  EXPECT_NEAR(hud().progressBar->fillAmount, replay->progress / 100.0f, 1e-6f);
  press("HUD/Canvas/Replay Panel/Controls/Back 2");
  EXPECT_EQ(replay->speed(), -2);
  press("HUD/Canvas/Replay Panel/Controls/Pause");
  EXPECT_EQ(replay->speed(), 0);
  press("HUD/Canvas/Replay Panel/Controls/Restart");
  EXPECT_EQ(replay->progress, 0);
  press("HUD/Canvas/Replay Panel/Controls/Exit");
  EXPECT_FALSE(race().viewingReplay);
}

// A player who rode in a mounted view (the V key) still sees the replay through the replay
// camera, which rides on the chase camera's object, and hears it there.
TEST_F(ReplayManagerTest, TheReplayCameraFilmsWhicheverViewThePlayerRodeIn) {
  Record(30);
  auto* switcher = engine::FindComponent<moltarra::CameraSwitcher>();
  ASSERT_NE(switcher, nullptr);
  // One switch leaves the chase view for a mounted one, which turns the chase camera off before
  // the replay needs it.
  switcher->SwitchCamera();
  auto* chase = engine::FindComponent<moltarra::PlayerCamera>()->GetComponent<engine::Camera>();
  ASSERT_FALSE(chase->enabled()) << "riding in the bar camera";
  OpenReplay();
  Frames(2);
  auto* filming = engine::FindComponent<moltarra::ReplayCamera>();
  ASSERT_NE(filming, nullptr);
  EXPECT_TRUE(filming->GetComponent<engine::Camera>()->enabled());
  EXPECT_TRUE(filming->GetComponent<engine::AudioListener>()->enabled());
  // Each mounted camera must be off along with its listener, or the replay would be seen or heard
  // from two places.
  for (engine::Node* child : Object("Player_Camera/Mounted Cameras").node().children()) {
    EXPECT_FALSE(child->object().GetComponent<engine::Camera>()->enabled()) << child->object().name();
    EXPECT_FALSE(child->object().GetComponent<engine::AudioListener>()->enabled()) << child->object().name();
  }
}

// A knocked-out player has no finished race to watch: the result card's replay button
// stays dimmed and takes no tap until a race is completed.
TEST_F(ReplayManagerTest, TheViewButtonTakesTapsOnlyOnceTheRaceIsCompleted) {
  Record(20);
  Object("HUD/Canvas/Race Complete Panel").SetActive(true);
  auto* view = Object("HUD/Canvas/Race Complete Panel/Card/View Replay").GetComponent<engine::ui::Button>();
  ASSERT_NE(view, nullptr);
  race().raceKO = true;
  // The button's state follows the race flags only after a frame has run, here and after the
  // completion below.
  Frames(1);
  EXPECT_FALSE(view->IsInteractable());
  // A press on a button that is not interactable must not reach the replay.
  view->Press();
  EXPECT_FALSE(race().viewingReplay);
  race().raceCompleted = true;
  Frames(1);
  EXPECT_TRUE(view->IsInteractable());
  view->Press();
  EXPECT_TRUE(race().viewingReplay);
}

TEST(ReplayCameraTest, SlidesBetweenTheLimits) {
  struct Case {
    float seconds, distance;
  };
  // The way from -20 to 20 is 40 long and takes 16 s at 2.5 per second. At 24 s the input is 60,
  // which is 20 past the turn at 40, so the camera is back at 20 - 20 = 0.
  for (Case c : {Case{0, -20}, Case{8, 0}, Case{16, 20}, Case{24, 0}, Case{32, -20}, Case{40, 0}}) {
    EXPECT_FLOAT_EQ(moltarra::ReplayCamera::PingPong(c.seconds * 2.5f, -20, 20), c.distance) << c.seconds;
  }
}

}  // namespace
