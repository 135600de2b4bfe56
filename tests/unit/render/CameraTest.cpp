/*
 * Checks the camera's conversions between world, screen and viewport, and the choice and order of
 * cameras, all on the 1280 x 720 size used without a window. Each test places cameras by position
 * and target, then compares results worked out by hand or sends points there and back. Screen
 * points carry the distance in front of the camera as z, which is what makes the way back to the
 * world possible.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"

namespace moltarra::testing {
namespace {

using engine::Camera;

class CameraTest : public ::testing::Test {
 protected:
  // The position has to be set before LookAt, since the direction to the target depends on it.
  Camera* MakeCamera(const char* name, glm::vec3 position, glm::vec3 target) {
    auto* object = engine::CreateObject(name);
    object->node().SetPosition(position);
    object->node().LookAt(target);
    return object->AddComponent<Camera>();
  }
  static void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
  // Scene objects need a running engine; as a member it exists before a test body creates its
  // first camera and goes after the body ends.
  engine::Engine engine_{1};
};

TEST_F(CameraTest, HeadlessScreenIsTheDefaultWindowSize) { EXPECT_EQ(Camera::ScreenSize(), glm::ivec2(1280, 720)); }

TEST_F(CameraTest, WorldPointsLandWhereTheEyeWouldSeeThem) {
  Camera* camera = MakeCamera("Camera", {0, 0, 0}, {0, 0, 1});
  // Straight ahead: the middle of the screen, z = distance in front.
  ExpectNear(camera->ToScreen({0, 0, 10}), {640, 360, 10});
  // Right of the view is +x, up is +y (screen y grows upwards).
  glm::vec3 right = camera->ToScreen({1, 0, 10});
  glm::vec3 up = camera->ToScreen({0, 1, 10});
  EXPECT_GT(right.x, 640.0f);
  EXPECT_GT(up.y, 360.0f);
  // The top edge is tan(30 degrees) x distance above the middle for a 60 degree view.
  ExpectNear(camera->ToScreen({0, 10 * std::tan(glm::radians(30.0f)), 10}), {640, 720, 10}, 1e-2f);
}

TEST_F(CameraTest, ScreenAndWorldPointsConvertBothWays) {
  Camera* camera = MakeCamera("Camera", {3, 4, -5}, {0, 1, 2});
  camera->fieldOfView = 45.0f;
  for (glm::vec3 world : {glm::vec3(0, 1, 2), glm::vec3(-2, 0, 4), glm::vec3(5, 6, 10)}) {
    glm::vec3 screen = camera->ToScreen(world);
    ExpectNear(camera->FromScreen(screen), world);
    engine::Ray ray = camera->RayThroughScreen(glm::vec2(screen));
    // Projects the point onto the ray. With a direction of length 1 this is the distance along it,
    // so GetPoint must arrive back at the same point.
    float along = glm::dot(world - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), world);
  }
}

TEST_F(CameraTest, RayThroughTheMiddleGoesForwardFromTheNearPlane) {
  Camera* camera = MakeCamera("Camera", {1, 2, 3}, {1, 2, 10});
  engine::Ray ray = camera->RayThroughScreen({640, 360});
  ExpectNear(ray.direction, {0, 0, 1});
  ExpectNear(ray.origin, {1, 2, 3 + camera->nearPlane});
}

TEST_F(CameraTest, ViewportRectangleMapsIntoItsCornerOfTheScreen) {
  Camera* minimap = MakeCamera("Minimap_Camera", {0, 100, 0}, {0, 0, 0});
  minimap->rect = {0.75f, 0.75f, 0.25f, 0.25f};
  // 0.75 x 1280 = 960 and 0.75 x 720 = 540 give the corner, a quarter of each side gives 320 x
  // 180, and so the middle lies at 960 + 160 = 1120 and 540 + 90 = 630.
  EXPECT_EQ(minimap->pixelRect(), glm::ivec4(960, 540, 320, 180));
  glm::vec3 centre = minimap->ToScreen({0, 0, 0});
  EXPECT_NEAR(centre.x, 1120.0f, 1e-2f);
  EXPECT_NEAR(centre.y, 630.0f, 1e-2f);
  EXPECT_NEAR(centre.z, 100.0f, 1e-3f);
  // Viewport coordinates run from 0 to 1 inside the camera's own rectangle, not over the whole
  // screen.
  ExpectNear(minimap->FromViewport({0.5f, 0.5f, 100.0f}), {0, 0, 0});
}

TEST_F(CameraTest, OrthographicViewKeepsSizesWithDistance) {
  Camera* camera = MakeCamera("Camera", {0, 0, 0}, {0, 0, 1});
  camera->orthographic = true;
  camera->orthographicSize = 10.0f;
  // orthographicSize is half the visible height, so a point 10 up touches the top edge at any
  // distance. Half the width is 10 x 16/9, about 17.8.
  EXPECT_NEAR(camera->ToScreen({0, 10, 5}).y, 720.0f, 1e-2f);
  EXPECT_NEAR(camera->ToScreen({0, 10, 500}).y, 720.0f, 1e-2f);
  ExpectNear(camera->FromScreen({1280, 0, 7}), {10 * 16.0f / 9.0f, -10, 7});
  engine::Ray ray = camera->RayThroughScreen({0, 720});
  ExpectNear(ray.direction, {0, 0, 1});
}

TEST_F(CameraTest, RenderOrderFollowsDepthAndSkipsCamerasSwitchedOff) {
  Camera* chase = MakeCamera("Player_Camera", {}, {0, 0, 1});
  Camera* minimap = MakeCamera("Minimap_Camera", {}, {0, 0, 1});
  Camera* mounted = MakeCamera("Mounted", {}, {0, 0, 1});
  Camera* off = MakeCamera("Off", {}, {0, 0, 1});
  chase->depth = -1;
  minimap->depth = 2;
  mounted->depth = -1;
  off->SetEnabled(false);
  // The chase and mounted cameras share depth -1 and keep the order they were created in.
  EXPECT_EQ(Camera::InRenderOrder(), (std::vector<Camera*>{chase, mounted, minimap}));
  // With no camera tagged MainCamera, the first in render order serves; a tagged one wins only
  // while it is active.
  EXPECT_EQ(Camera::Main(), chase);

  minimap->object().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), minimap);
  minimap->object().SetActive(false);
  EXPECT_EQ(Camera::InRenderOrder(), (std::vector<Camera*>{chase, mounted}));
  EXPECT_EQ(Camera::Main(), chase);
}

}  // namespace
}  // namespace moltarra::testing
