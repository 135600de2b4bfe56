/*
 * Checks that the replay camera finds its target by tag, keeps its offset while sliding along z,
 * and faces the target even over long frames.
 */
#include <gtest/gtest.h>

#include "camera/ReplayCamera.h"
#include "platform/core/Node.h"
#include "support/EngineFixture.h"

namespace {

using moltarra::ReplayCamera;

class ReplayCameraFilming : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    target = engine::CreateObject("Bike");
    target->SetTag("Player");
    target->node().SetPosition({3, 1, 40});
    camera = engine::CreateObject("Camera")->AddComponent<ReplayCamera>();
  }
  engine::SceneObject* target = nullptr;
  ReplayCamera* camera = nullptr;
};

TEST_F(ReplayCameraFilming, FollowsThePlayerSidewaysAndUpAndSlidesAlongZ) {
  Frames(1);
  EXPECT_EQ(camera->target.Get(), target) << "the player's vehicle is found by its tag";
  Seconds(3);
  glm::vec3 at = camera->node().position();
  // The target stands at x 3 and y 1, so the camera ends up 10 to the side and 5 above.
  EXPECT_FLOAT_EQ(at.x, 13);
  EXPECT_FLOAT_EQ(at.y, 6);
  EXPECT_FLOAT_EQ(at.z, 40 + camera->distance);
  EXPECT_NEAR(camera->distance, ReplayCamera::PingPong(static_cast<float>(engine().time().time()) * 2.5f, -20, 20),
              1e-4f);
}

TEST_F(ReplayCameraFilming, LongFramesFaceTheTargetExactly) {
  for (int frame = 0; frame < 4; ++frame) {
    target->node().SetPosition({3, 1, 40.0f + 7.0f * static_cast<float>(frame)});
    Frames(1, 0.25f);
    glm::vec3 facing = camera->node().rotation() * glm::vec3(0, 0, 1);
    glm::vec3 wanted = glm::normalize(target->node().position() - camera->node().position());
    // Both vectors have length 1, so their dot product reaches 1 only when they point the same
    // way. The target jumps 7 per quarter second, so a lagging turn would show.
    EXPECT_NEAR(glm::dot(facing, wanted), 1.0f, 1e-5f) << "frame " << frame;
  }
}

}  // namespace
