// Each shipped vehicle and each of the five liveries drawn in daylight: the model
// fills its part of the frame and wears its paint. With MOLTARRA_TEST_FRAMES=DIR the
// frames are kept for looking at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "WindowFixture.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGroupRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "platform/resources/Resources.h"
#include "platform/time/Time.h"
#include "shell/MainManager.h"
#include "vehicles/Motorbike_Controller.h"

namespace moltarra::testing {
namespace {

const glm::vec4 kLooksSky{0.55f, 0.7f, 0.9f, 1.0f};

class VehicleLooksTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    auto ground = std::make_shared<engine::Material>();
    ground->color = {0.42f, 0.44f, 0.46f, 1.0f};
    ground->specular = 0;
    auto* plane = engine::CreateObject("Ground");
    plane->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Plane({400, 400}));
    plane->AddComponent<engine::MeshRenderer>()->SetMaterial(ground);
    auto* sun = engine::CreateObject("Sun");
    sun->node().SetRotation(engine::math::LookRotation({0.5f, -1.0f, 0.8f}));
    sun->AddComponent<engine::Light>();
  }

  // The vehicle from its front right, three quarters on; the share of the frame that
  // is not sky or ground.
  float Show(const std::string& path, float distance) {
    engine::SceneObject* original = engine::Resources::LoadTemplate(path);
    EXPECT_NE(original, nullptr) << path;
    if (!original) return 0;
    engine::SceneObject* vehicle = engine::Instantiate(*original);
    camera_ = MakeCamera(glm::vec3(0.8f, 0.35f, 0.6f) * distance, {0, 0.6f, 0});
    camera_->backgroundColor = kLooksSky;
    Tick(3);
    image_ = Grab();
    int covered = 0;
    for (int y = 0; y < image_.height; ++y) {
      for (int x = 0; x < image_.width; ++x) {
        glm::vec3 c = glm::vec3(glm::vec4(image_.At(x, y))) / 255.0f;
        bool sky = glm::length(c - glm::vec3(kLooksSky)) < 0.08f;
        bool road = std::abs(c.x - c.y) < 0.04f && std::abs(c.y - c.z) < 0.05f && c.x > 0.2f && c.x < 0.5f;
        if (!sky && !road) ++covered;
      }
    }
    engine::Destroy(vehicle);
    engine::Destroy(&camera_->object());
    Tick(1);
    return static_cast<float>(covered) / static_cast<float>(image_.width * image_.height);
  }

  // How many lit pixels have the colour's hue and saturation, whatever the light on them.
  int PixelsOfHue(glm::vec3 colour) const {
    auto chroma = [](glm::vec3 c) { return glm::vec2(c.x, c.y) / std::max(c.x + c.y + c.z, 1e-4f); };
    glm::vec2 wanted = chroma(colour);
    int count = 0;
    for (int y = 0; y < image_.height; ++y) {
      for (int x = 0; x < image_.width; ++x) {
        glm::vec3 c = glm::vec3(glm::vec4(image_.At(x, y))) / 255.0f;
        if (c.x + c.y + c.z > 0.45f && glm::length(chroma(c) - wanted) < 0.05f) ++count;
      }
    }
    return count;
  }

  engine::Camera* camera_ = nullptr;
  engine::Image image_;
};

TEST_F(VehicleLooksTest, EveryVehicleTemplateFillsItsPartOfTheFrame) {
  struct Case {
    const char* path;
    float distance;
  };
  for (Case c : {Case{"PlayerVehicles/Vexl", 2.8f},
                 {"PlayerVehicles/Vexl R", 2.8f},
                 {"Opponents/Rival", 2.8f},
                 {"Opponents/Rival R", 2.8f},
                 {"Cars/Coupe", 5},
                 {"Cars/Hatch", 5}}) {
    EXPECT_GT(Show(c.path, c.distance), 0.08f) << c.path;
  }
}

// Every vehicle is drawn as a few packed draws, lit and shadowed as its parts would be
// drawn one by one: the picture is the same with the group switched off.
TEST_F(VehicleLooksTest, AVehicleDrawnTogetherLooksAsItsPartsDrawnOneByOne) {
  for (const char* path : {"PlayerVehicles/Vexl", "Opponents/Rival R", "Cars/Coupe"}) {
    SCOPED_TRACE(path);
    engine::SceneObject* vehicle = engine::Instantiate(*engine::Resources::LoadTemplate(path));
    auto* group = vehicle->GetComponent<engine::MeshGroupRenderer>();
    ASSERT_NE(group, nullptr);
    camera_ = MakeCamera(glm::vec3(1.6f, 1.0f, 1.4f) * 1.5f, {0, 0.6f, 0});
    camera_->backgroundColor = kLooksSky;
    Tick(3);
    engine::Time::Current().SetTimeScale(0);  // both pictures of one pose
    Tick(1);
    const engine::Image together = Grab();
    const engine::RenderStats packed = renderer().lastFrameStats();
    group->SetEnabled(false);
    Tick(3);
    const engine::Image apart = Grab();
    const engine::RenderStats oneByOne = renderer().lastFrameStats();
    int differing = 0, covered = 0;
    for (int y = 0; y < apart.height; ++y) {
      for (int x = 0; x < apart.width; ++x) {
        glm::ivec4 a(apart.At(x, y)), b(together.At(x, y));
        if (glm::length(glm::vec3(a) / 255.0f - glm::vec3(kLooksSky)) > 0.08f) ++covered;
        glm::ivec4 d = glm::abs(a - b);
        if (std::max({d.x, d.y, d.z}) > 12) ++differing;
      }
    }
    EXPECT_GT(covered, apart.width * apart.height / 20);
    EXPECT_LT(differing, covered / 200) << "pixels that differ, of " << covered;
    EXPECT_LT(packed.drawCalls * 2, oneByOne.drawCalls);
    EXPECT_LT(packed.shadowDrawCalls * 4, oneByOne.shadowDrawCalls);
    engine::Time::Current().SetTimeScale(1);
    engine::Destroy(vehicle);
    engine::Destroy(&camera_->object());
    Tick(1);
  }
}

// A vehicle near the camera is drawn before what it hides, as any near mesh is: its packed
// draws have no place of their own, and counted from the world's origin (far behind this
// camera) they came after the wall behind the vehicle, whose every pixel was then shaded
// only to be covered.
TEST_F(VehicleLooksTest, AVehicleNearTheCameraIsDrawnBeforeTheWallItHides) {
  auto paint = std::make_shared<engine::Material>();
  paint->specular = 0;
  auto* wall = engine::CreateObject("Wall");
  wall->node().SetPosition({0, 30, -180});  // high above the ground, which stays out of view
  wall->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Box({120, 80, 1}));
  wall->AddComponent<engine::MeshRenderer>()->SetMaterial(paint);
  auto* vehicle = engine::CreateObject("Vehicle");
  vehicle->node().SetPosition({0, 30, -155});
  vehicle->AddComponent<engine::MeshGroupRenderer>();
  for (float side : {-1.0f, 1.0f}) {  // two parts, one screen each side
    auto* part = engine::CreateObject(side < 0 ? "Left" : "Right", &vehicle->node());
    part->node().SetLocalPosition({side * 5.0f, 0, 0});
    part->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Box({10, 12, 1}));
    part->AddComponent<engine::MeshRenderer>()->SetMaterial(paint);
  }
  MakeCamera({0, 30, -150}, {0, 30, -200});
  renderer().CountPixels(true);
  Tick(4);
  const engine::RenderStats stats = renderer().lastFrameStats();
  ASSERT_GT(stats.pixelsShaded, 0);
  EXPECT_LT(stats.pixelsShaded, kWidth * kHeight * 6 / 5) << "the wall's pixels shaded under the vehicle";
}

TEST_F(VehicleLooksTest, TheFiveLiveriesShowTheirOwnPaint) {
  // Each scheme's telling colour: red, blue, green, orange, and gold on the black one.
  const glm::vec3 paint[] = {{200, 24, 28}, {22, 70, 190}, {30, 150, 60}, {240, 120, 10}, {212, 170, 50}};
  for (int skin = 0; skin < 5; ++skin) {
    moltarra::MainManager::Instance()->carIndex = skin;
    Show("PlayerVehicles/Vexl", 2.6f);
    int own = PixelsOfHue(paint[skin]);
    EXPECT_GT(own, 300) << "livery " << skin + 1;
    for (int other = 0; other < 5; ++other) {
      if (other == skin) continue;
      EXPECT_GT(own, PixelsOfHue(paint[other])) << "livery " << skin + 1 << " against " << other + 1;
    }
  }
}

TEST_F(VehicleLooksTest, ARiddenBikeLeansIntoTheTurnWithItsRider) {
  auto* flat = engine::CreateObject("Flat");
  flat->node().SetPosition({0, -1, 0});
  flat->AddComponent<engine::BoxCollider>()->SetSize({400, 2, 400});
  moltarra::MainManager::Instance()->bRunning = true;
  engine::SceneObject* vehicle = engine::Instantiate(*engine::Resources::LoadTemplate("PlayerVehicles/Vexl"));
  auto* bike = vehicle->GetComponent<moltarra::Motorbike_Controller>();
  Tick(90);  // the launch second, then on at a steady pace
  for (int i = 0; i < 120; ++i) {
    bike->motorInput = bike->currentSpeed < 35 ? 1.0f : 0.0f;
    bike->steerInput = 1;
    Tick(1);
  }
  engine::Node& at = vehicle->node();
  camera_ = MakeCamera(at.position() + at.forward() * 3.2f - at.right() * 1.2f + glm::vec3(0, 1.2f, 0),
                       at.position() + glm::vec3(0, 0.7f, 0));
  camera_->backgroundColor = kLooksSky;
  Tick(1);
  image_ = Grab();
  EXPECT_LT(bike->lean(), -15);
  EXPECT_TRUE(bike->m_Animation->IsPlaying("drive-right"));
  EXPECT_GT(PixelsOfHue({200, 24, 28}), 300);  // the bike is in the frame
}

}  // namespace
}  // namespace moltarra::testing
