/*
 * Checks where the chase camera settles behind a vehicle and how it swings there. The fixture tags
 * a vehicle as the player and places the camera far off; Drive then holds the vehicle at a fixed
 * velocity and heading while frames run, and the tests compare the camera's angles and its offset
 * from the vehicle. Movement is smoothed over time, so checks of a settled value first drive for
 * several seconds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "camera/PlayerCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "support/EngineFixture.h"

namespace {

using moltarra::PlayerCamera;

// A free-flying player vehicle (no gravity, no ground) and the chase camera.
class PlayerCameraTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    vehicle = engine::CreateObject("Player Bike");
    vehicle->SetTag("Player");
    vehicle->AddComponent<engine::BoxCollider>();
    body = vehicle->AddComponent<engine::RigidBody>();
    body->SetUseGravity(false);
    engine::SceneObject* holder = engine::CreateObject("Player_Camera");
    holder->node().SetPosition({30, 20, 30});
    camera = holder->AddComponent<engine::Camera>();
    chase = holder->AddComponent<PlayerCamera>();
  }
  // Keeps the vehicle at a steady velocity and heading for a while.
  void Drive(glm::vec3 velocity, float yaw, double seconds) {
    vehicle->node().SetRotation(engine::math::Euler({0, yaw, 0}));
    double end = engine().time().time() + seconds;
    // The small slack keeps rounding in the summed frame times from adding an extra frame.
    while (engine().time().time() < end - 1e-9) {
      // Set again before every frame, so nothing in the physics step can build up a change in
      // speed or spin.
      body->SetVelocity(velocity);
      body->SetAngularVelocity(glm::vec3(0));
      Frames(1);
    }
  }
  // The offset is in world axes, not the vehicle's: a negative z means behind only while the
  // vehicle faces +z.
  glm::vec3 Behind() { return camera->node().position() - vehicle->node().position(); }
  float HorizontalDistance() {
    glm::vec3 d = Behind();
    return std::hypot(d.x, d.z);
  }

  engine::SceneObject* vehicle = nullptr;
  engine::RigidBody* body = nullptr;
  engine::Camera* camera = nullptr;
  PlayerCamera* chase = nullptr;
};

TEST_F(PlayerCameraTest, AtRestItSettlesFiveBehindAndOneAndAHalfAbove) {
  Drive(glm::vec3(0), 0, 12);
  glm::vec3 d = Behind();
  EXPECT_NEAR(d.x, 0, 0.01);
  EXPECT_NEAR(d.z, -5, 0.01);
  EXPECT_NEAR(d.y, 1.5, 0.01);
  EXPECT_EQ(camera->depth, -1);
  // It looks at the vehicle.
  glm::vec3 towards = glm::normalize(-d);
  EXPECT_GT(glm::dot(camera->node().forward(), towards), 0.999f);
}

TEST_F(PlayerCameraTest, FirstFramesSwingInFromFortyFiveDegrees) {
  Frames(2);
  EXPECT_NEAR(chase->currentRotationAngle(), 45, 2);
  Drive(glm::vec3(0), 0, 1.5);
  EXPECT_NEAR(chase->currentRotationAngle(), 0, 1);
}

TEST_F(PlayerCameraTest, AtFortyUnitsASecondTheSettledDistanceIsSix) {
  // At rest the settled distance is 5; at this speed it has grown to 6.
  Drive({0, 0, 40}, 0, 12);
  EXPECT_NEAR(chase->usedDistance(), 6, 0.01);
  EXPECT_NEAR(HorizontalDistance(), 6, 0.02);
  EXPECT_LT(Behind().z, 0);
}

TEST_F(PlayerCameraTest, ReversingFasterThanOneUnitASecondLooksFromTheFront) {
  struct Case {
    float backwards;
    float wantedYaw;
  };
  // Moving back at 2 turns the wanted angle by half a circle, 90 + 180 = 270; at 0.5 it stays at
  // 90. The second case starts from the first one's pose, so the camera must also swing back.
  for (const Case& c : {Case{2.0f, 270.0f}, Case{0.5f, 90.0f}}) {
    SCOPED_TRACE(c.backwards);
    // Facing +x (yaw 90), moving backwards along -x.
    Drive({-c.backwards, 0, 0}, 90, 6);
    EXPECT_NEAR(chase->wantedRotationAngle(), c.wantedYaw, 0.01);
    EXPECT_EQ(Behind().x > 0, c.wantedYaw == 270.0f) << "camera x offset " << Behind().x;
  }
}

TEST_F(PlayerCameraTest, HoldingCLooksBackAndReleasingItSwingsBehindAgain) {
  Drive({0, 0, 10}, 0, 4);
  EXPECT_LT(Behind().z, 0);
  // The key stays down across the next Drive until the script releases it.
  engine::Input::Current().LoadScriptText("0f key down C");
  Drive({0, 0, 10}, 0, 3);
  EXPECT_NEAR(chase->wantedRotationAngle(), 180, 0.01);
  EXPECT_GT(Behind().z, 0);
  engine::Input::Current().LoadScriptText("0f key up C");
  Drive({0, 0, 10}, 0, 3);
  EXPECT_LT(Behind().z, 0);
}

TEST_F(PlayerCameraTest, YawFromTenToThreeHundredFiftyTurnsThroughZero) {
  Drive(glm::vec3(0), 10, 4);
  EXPECT_NEAR(chase->currentRotationAngle(), 10, 0.1);
  float lowest = 10;
  for (int frame = 0; frame < 240; ++frame) {
    // Drives a single frame at a time, 240 in all, so the angle can be checked along the whole
    // swing and not just at its end.
    Drive(glm::vec3(0), 350, 1.0 / 60);
    float angle = chase->currentRotationAngle();
    // The short way from 10 to 350 is 20 degrees down through 0, ending at -10. Turning the long
    // way would climb above 10 and fail at once.
    EXPECT_LE(angle, 10.01f);
    EXPECT_GE(angle, -10.01f);
    lowest = std::min(lowest, angle);
  }
  EXPECT_NEAR(lowest, -10, 0.1);
  // The camera sits behind the new heading: the vehicle faces -10 degrees, the camera 170.
  glm::vec3 d = Behind();
  // With x first, atan2 gives a yaw measured from +z, matching the vehicle's heading: -10 + 180 =
  // 170.
  EXPECT_NEAR(std::atan2(d.x, d.z) * 180 / M_PI, 170, 0.5);
}

TEST_F(PlayerCameraTest, WithoutAPlayerTheCameraStaysWhereTheSceneSetIt) {
  // Removed before the first frame, so the camera never has a player to follow. The exact
  // comparison below shows that its position is not touched at all.
  vehicle->SetTag("Untagged");
  Frames(30);
  EXPECT_EQ(camera->node().position(), glm::vec3(30, 20, 30));
}

}  // namespace
