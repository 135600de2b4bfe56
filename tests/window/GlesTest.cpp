// The phone's GL: the same scene drawn through an OpenGL ES 3.0 context.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Terrain.h"
#include "platform/render/Window.h"
#include "support/LogCapture.h"

namespace moltarra::testing {

using testing_support::LogCapture;
namespace {

TEST(GlesWindow, EveryShaderBuildsAndDrawsUnderOpenGlEs) {
  engine::WindowOptions options;
  options.width = 320;
  options.height = 180;
  options.vsync = false;
  options.preferGles = true;
  auto window = engine::Window::Open(options);
  if (!window) GTEST_SKIP() << "no window can be opened here";
  if (!window->isGles()) GTEST_SKIP() << "no OpenGL ES context on this display";
  LogCapture log;
  {
    engine::Engine engine(1);
    auto& renderer = engine.System<engine::RenderSystem>();
    renderer.SetWindow(window.get());
    auto* camera = engine::CreateObject("Camera");
    camera->node().SetPosition({0, 3, -6});
    camera->node().LookAt({0, 0, 0});
    camera->AddComponent<engine::Camera>()->backgroundColor = {0, 0, 0, 1};
    auto* sun = engine::CreateObject("Sun");
    sun->node().SetRotation(engine::math::LookRotation({0.3f, -1.0f, 0.4f}));
    sun->AddComponent<engine::Light>();
    auto* lamp = engine::CreateObject("Lamp");
    lamp->AddComponent<engine::Light>()->lightType = engine::LightType::Point;
    auto* world = engine::CreateObject("World")->AddComponent<engine::RenderSettings>();
    world->fogMode = engine::FogMode::ExponentialSquared;
    auto* ground = engine::CreateObject("Ground");
    ground->node().SetPosition({-10, 0, -10});
    auto* terrain = ground->AddComponent<engine::Terrain>();
    terrain->size = {20, 1, 20};
    auto* box = engine::CreateObject("Box");
    box->node().SetPosition({0, 0.5f, 0});
    box->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Box());
    auto paint = std::make_shared<engine::Material>();
    paint->color = {1, 0, 0, 1};
    paint->texture = engine::Texture::White();
    paint->renderMode = engine::RenderMode::Cutout;
    box->AddComponent<engine::MeshRenderer>()->SetMaterial(paint);
    auto* flames = engine::CreateObject("Flames");
    flames->AddComponent<engine::ParticleEmitter>()->emissionRate = 100.0f;
    for (int i = 0; i < 5; ++i) engine.Tick(1.0f / 60.0f);

    engine::Image frame;
    ASSERT_TRUE(renderer.ReadPixels(frame));
    glm::vec3 screen = camera->GetComponent<engine::Camera>()->ToScreen({0, 0.5f, -0.5f});
    glm::u8vec4 centre = frame.At(static_cast<int>(screen.x), frame.height - 1 - static_cast<int>(screen.y));
    EXPECT_GT(centre.x, 100) << "the red box is drawn";
    EXPECT_LT(centre.y, centre.x / 2);
    EXPECT_GT(renderer.lastFrameStats().drawCalls, 2);
    renderer.SetWindow(nullptr);
  }
  EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
}  // namespace moltarra::testing
