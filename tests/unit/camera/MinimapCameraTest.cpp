#include <gtest/gtest.h>

#include "camera/CameraMount.h"
#include "camera/MinimapCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiPlacement.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace {

// A player bike, a HUD canvas with the minimap's frame in its top-left corner, and the
// minimap camera that draws into it.
class MinimapCameraTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    bike = engine::CreateObject("Player Bike");
    bike->SetTag("Player");
    bike->node().SetWorldPose({10, 2, 20}, engine::math::Euler({0, 90, 0}));
    engine::SceneObject* canvas = engine::CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    frameObject = engine::CreateObject("Minimap", &canvas->node());
    frameObject->AddComponent<engine::ui::UiPlacement>()->Place({0, 1}, {16, -16}, {224, 224}, {0, 1});
    engine::SceneObject* holder = engine::CreateObject("Minimap_Camera");
    camera = holder->AddComponent<engine::Camera>();
    camera->orthographic = true;
    minimap = holder->AddComponent<moltarra::MinimapCamera>();
    minimap->frame = frameObject->GetComponent<engine::ui::UiPlacement>();
    Frames(2);
  }
  engine::SceneObject* bike = nullptr;
  engine::SceneObject* frameObject = nullptr;
  engine::Camera* camera = nullptr;
  moltarra::MinimapCamera* minimap = nullptr;
};

TEST_F(MinimapCameraTest, LooksDownOnThePlayerWithItsHeadingUp) {
  EXPECT_EQ(camera->node().position(), glm::vec3(10, 152, 20));
  EXPECT_NEAR(glm::dot(camera->node().forward(), glm::vec3(0, -1, 0)), 1, 1e-5);
  // The top of the map is the way the bike faces (+x at a heading of 90 degrees).
  EXPECT_NEAR(glm::dot(camera->node().up(), glm::vec3(1, 0, 0)), 1, 1e-5);
}

TEST_F(MinimapCameraTest, DrawsIntoTheFramesRectangleOnAnyWindow) {
  engine::ui::UiSystem::Current().UpdateLayout();
  Frames(1);
  EXPECT_EQ(camera->PixelRect({1280, 720}), glm::ivec4(16, 720 - 16 - 224, 224, 224));
  // A wider window: the canvas keeps its height and the frame stays in the top-left corner.
  engine::ui::UiSystem::Current().SetScreenSize({1920, 720});
  engine::ui::UiSystem::Current().UpdateLayout();
  Frames(1);
  EXPECT_EQ(camera->PixelRect({1920, 720}), glm::ivec4(16, 720 - 16 - 224, 224, 224));
}

TEST_F(MinimapCameraTest, IsOffWhileItsFrameIsHidden) {
  frameObject->SetActive(false);
  Frames(1);
  EXPECT_FALSE(camera->enabled());
  frameObject->SetActive(true);
  Frames(2);
  EXPECT_TRUE(camera->enabled());
}

TEST_F(MinimapCameraTest, AMountedViewRidesWithThePlayersBikeAtItsOffset) {
  auto* mount = engine::CreateObject("Bar Camera")->AddComponent<moltarra::CameraMount>();
  mount->offset = {0, 1.35f, 0.1f};
  mount->angles = {8, 0, 0};
  Frames(1);
  bike->node().SetWorldPose({-4, 0, 7}, engine::math::Euler({0, 180, 0}));
  Frames(1);
  EXPECT_LT(glm::distance(mount->node().position(), glm::vec3(-4, 1.35f, 6.9f)), 1e-4f);
  glm::vec3 ahead = mount->node().forward();
  EXPECT_LT(ahead.z, -0.98f);  // facing the way the bike faces, tipped down a little
  EXPECT_LT(ahead.y, -0.1f);
}

}  // namespace
