// Runs without a display: no window, nothing drawn, no GL calls, and no fuss.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "support/LogCapture.h"

namespace moltarra::testing {

using testing_support::LogCapture;
namespace {

// Takes the display variables away for the length of a test.
class NoDisplay {
 public:
  // Each value is copied into a string before unsetenv, because the pointer from getenv may not
  // outlive that call. An empty optional marks a variable that was not set, as opposed to one set
  // to nothing.
  NoDisplay() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  // Puts back only what was set before, so a variable that was absent stays absent and is not
  // turned into an empty one.
  ~NoDisplay() {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name, value->c_str(), 1);
    }
  }

 private:
  static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(Headless, WindowOpensNothingWithoutADisplay) {
  NoDisplay none;
  LogCapture log;
  EXPECT_EQ(engine::Window::Open(engine::WindowOptions{}), nullptr);
  // Asserted rather than expected, since the next line reads the first entry.
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("display"), std::string::npos);
}

TEST(Headless, RendererWithoutAWindowDrawsNothingAndSavesNothing) {
  engine::Engine engine(1);
  auto* camera = engine::CreateObject("Camera");
  camera->AddComponent<engine::Camera>();
  auto* box = engine::CreateObject("Box");
  box->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Box());
  box->AddComponent<engine::MeshRenderer>();
  auto& renderer = engine.System<engine::RenderSystem>();
  // Overlays run as part of drawing a frame, so three ticks without a window must not call this
  // once.
  int overlayCalls = 0;
  renderer.AddOverlay([&](glm::ivec2) { ++overlayCalls; });
  for (int i = 0; i < 3; ++i) engine.Tick(1.0f / 60.0f);

  EXPECT_EQ(overlayCalls, 0);
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 0);
  EXPECT_EQ(renderer.screenSize(), glm::ivec2(1280, 720));
  engine::Image image;
  EXPECT_FALSE(renderer.ReadPixels(image));
  // Capturing begins only here, so the single error counted below comes from the failed screenshot
  // and not from the ticks or from ReadPixels.
  LogCapture log;
  auto file = std::filesystem::temp_directory_path() / "moltarra-headless-shot.png";
  // A file left by an earlier run would make the check for its absence fail.
  std::filesystem::remove(file);
  EXPECT_FALSE(renderer.SaveScreenshot(file));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
}  // namespace moltarra::testing
