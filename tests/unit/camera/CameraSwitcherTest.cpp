/*
 * Checks that one key steps through a chase camera and the views mounted under it, with exactly
 * one camera and its listener on at a time. Build sets up the tree and runs a frame, PressV feeds
 * a scripted key press, and Active scans the whole scene, so it also notices a camera left on by
 * mistake. Build has to come first in each test, since it fills the pointers the others use.
 */
#include <gtest/gtest.h>

#include "camera/CameraSwitcher.h"
#include "camera/PlayerCamera.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "support/EngineFixture.h"

namespace {

using moltarra::CameraSwitcher;

class CameraSwitcherTest : public testing_support::EngineTest {
 protected:
  // Camera and listener share one object; Active relies on this when it looks up the listener
  // beside the active camera.
  engine::Camera* AddView(const char* name, engine::Node* parent) {
    engine::SceneObject* view = engine::CreateObject(name, parent);
    view->AddComponent<engine::AudioListener>();
    return view->AddComponent<engine::Camera>();
  }
  // The chase camera and, below the switcher, the given number of mounted views.
  void Build(int mounted) {
    chase = AddView("Player_Camera", nullptr);
    chase->object().AddComponent<moltarra::PlayerCamera>();
    // The mount hangs below the chase camera and the views below the mount, so the switcher sits
    // between the two kinds of camera it has to find.
    engine::SceneObject* mount = engine::CreateObject("Mounted Cameras", &chase->node());
    switcher = mount->AddComponent<CameraSwitcher>();
    for (int i = 0; i < mounted; ++i) views.push_back(AddView(i == 0 ? "Bar Camera" : "Side Camera", &mount->node()));
    Frames(1);
  }
  void PressV() {
    engine::Input::Current().LoadScriptText("0f key press V");
    Frames(2);
  }
  // The one camera that is on, checking that exactly one camera and one listener are.
  engine::Camera* Active() {
    engine::Camera* on = nullptr;
    int cameras = 0, listeners = 0;
    for (engine::Camera* c : engine::FindComponents<engine::Camera>()) {
      if (c->enabled()) {
        on = c;
        ++cameras;
      }
    }
    // Each enabled flag adds 0 or 1, which counts the listeners that are on.
    for (engine::AudioListener* l : engine::FindComponents<engine::AudioListener>()) listeners += l->enabled();
    EXPECT_EQ(cameras, 1);
    EXPECT_EQ(listeners, 1);
    if (on) {
      EXPECT_TRUE(on->GetComponent<engine::AudioListener>()->enabled());
    }
    return on;
  }

  engine::Camera* chase = nullptr;
  std::vector<engine::Camera*> views;
  CameraSwitcher* switcher = nullptr;
};

TEST_F(CameraSwitcherTest, VStepsThroughTheMountedViewsAndBackToTheChaseCamera) {
  Build(2);
  // The chase camera counts as well: one plus two mounted views.
  ASSERT_EQ(switcher->cameras().size(), 3u);
  EXPECT_EQ(Active(), chase);
  EXPECT_EQ(views[0]->depth, -1);
  EXPECT_EQ(views[1]->depth, -1);
  PressV();
  EXPECT_EQ(Active(), views[0]);
  PressV();
  EXPECT_EQ(Active(), views[1]);
  PressV();
  EXPECT_EQ(Active(), chase);
}

TEST_F(CameraSwitcherTest, WithOnlyTheChaseCameraVKeepsIt) {
  Build(0);
  PressV();
  EXPECT_EQ(Active(), chase);
}

TEST_F(CameraSwitcherTest, TheHudButtonsCallStepsLikeTheKey) {
  Build(2);
  // No frame runs after the call, so the switch must happen within it.
  EXPECT_TRUE(switcher->CallOperation("SwitchCamera"));
  EXPECT_EQ(Active(), views[0]);
}

TEST_F(CameraSwitcherTest, DestroyingTheSwitcherLeavesTheChaseCameraOn) {
  Build(2);
  // Steps away first, so the chase camera is off and destroying the switcher has to turn it back
  // on.
  PressV();
  EXPECT_EQ(Active(), views[0]);
  engine::Destroy(switcher);
  Frames(1);
  EXPECT_TRUE(chase->enabled());
  EXPECT_TRUE(chase->GetComponent<engine::AudioListener>()->enabled());
}

}  // namespace
