#pragma once
// Opens a real window (under Xvfb in test runs), ticks a real engine and reads back
// what was drawn. Tests skip when no window can be opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace moltarra::testing {

class WindowFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 360;

  void SetUp() override {
    engine::WindowOptions options;
    options.title = "Moltarra window test";
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    options.resizable = true;
    window_ = engine::Window::Open(options);
    if (!window_) GTEST_SKIP() << "no window can be opened here";
    engine_ = std::make_unique<engine::Engine>(7);
    renderer().SetWindow(window_.get());
  }

  void TearDown() override {
    if (engine_) renderer().SetWindow(nullptr);
    engine_.reset();
    window_.reset();
  }

  engine::RenderSystem& renderer() { return engine_->System<engine::RenderSystem>(); }
  engine::Window& window() { return *window_; }

  // Runs frames the way the game loop does: events first, then one engine tick.
  void Tick(int frames = 1, float frameSeconds = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) {
      SDL_Event event;
      while (window_->PollEvent(event)) {
      }
      engine_->Tick(frameSeconds);
    }
  }

  // The frame just drawn. With MOLTARRA_TEST_FRAMES=DIR set, each grab is also kept
  // there as TestName-N.png for looking at.
  engine::Image Grab() {
    engine::Image image;
    EXPECT_TRUE(renderer().ReadPixels(image));
    if (const char* dir = std::getenv("MOLTARRA_TEST_FRAMES"); dir && *dir) {
      const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
      image.SavePng(std::string(dir) + "/" + test->test_suite_name() + "." + test->name() + "-" +
                    std::to_string(grabs_++) + ".png");
    }
    return image;
  }

  // A camera at `position` looking at `target`.
  engine::Camera* MakeCamera(const glm::vec3& position, const glm::vec3& target, const char* name = "Camera") {
    auto* object = engine::CreateObject(name);
    object->node().SetPosition(position);
    object->node().LookAt(target);
    return object->AddComponent<engine::Camera>();
  }

  // Where a world point lands in a grabbed image (rows from the top).
  static glm::ivec2 PixelOf(const engine::Camera& camera, const glm::vec3& world, const engine::Image& image) {
    glm::vec3 screen = camera.ToScreen(world);
    return {static_cast<int>(screen.x), image.height - 1 - static_cast<int>(screen.y)};
  }

  // Mean colour (0..1) of a square of pixels around a point.
  static glm::vec3 MeanColour(const engine::Image& image, glm::ivec2 centre, int radius = 3) {
    glm::vec3 sum(0.0f);
    int count = 0;
    for (int y = centre.y - radius; y <= centre.y + radius; ++y) {
      for (int x = centre.x - radius; x <= centre.x + radius; ++x) {
        sum += glm::vec3(glm::vec4(image.At(x, y))) / 255.0f;
        ++count;
      }
    }
    return sum / static_cast<float>(count);
  }

  static float Brightness(const glm::vec3& c) { return (c.x + c.y + c.z) / 3.0f; }

  int grabs_ = 0;
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::Engine> engine_;
};

// An unlit material of one colour: what it draws is that colour exactly.
inline engine::MaterialPtr Flat(const glm::vec4& colour) {
  auto material = std::make_shared<engine::Material>();
  material->color = colour;
  material->lit = false;
  return material;
}

}  // namespace moltarra::testing
