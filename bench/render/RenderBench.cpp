// Frame time of a busy race-sized scene: 500 meshes in a 1280 x 720 window with the
// sun's shadows, plus the race screen's 200 UI widgets where the UI is built in.
// Prints the median frame time (goal: at most 8 ms). Then the real thing (GameBench):
// the game program racing in a window at each quality, its start-up and its idle title.
// Needs a display (Xvfb will do).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <time.h>

#include "GameBench.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

// --- UI widgets call point: the UI's bench helpers add 200 widgets when they are built in.
// Build with -DMOLTARRA_BENCH_WITH_UI=0 to time the 3D scene alone.
#ifndef MOLTARRA_BENCH_WITH_UI
#if __has_include("UiWidgets.h")
#define MOLTARRA_BENCH_WITH_UI 1
#else
#define MOLTARRA_BENCH_WITH_UI 0
#endif
#endif
#if MOLTARRA_BENCH_WITH_UI
#include "UiWidgets.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Command line: --meshes N (500), --boxes (every prop a 12-triangle box), --no-shadows,
// --kept-frames (every frame drawn into a frame of its own and copied to the window, as
// tests have it), --quality low|medium|high, --screenshot FILE; --synthetic or --game
// for one half only, --scene NAME and --seconds S for the game's races.
struct Options {
  int meshes = 500;
  bool boxesOnly = false;
  bool shadows = true;
  bool keptFrames = false;
  std::string quality = "high";
  std::string screenshot;  // --screenshot FILE: the last frame as a PNG, to look at
  bool synthetic = true;
  bool game = true;
  GameBenchOptions gameOptions;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--meshes" && i + 1 < argc) {
      options.meshes = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--boxes") {
      options.boxesOnly = true;
    } else if (arg == "--no-shadows") {
      options.shadows = false;
    } else if (arg == "--screenshot" && i + 1 < argc) {
      options.screenshot = argv[++i];
    } else if (arg == "--kept-frames") {
      options.keptFrames = true;
    } else if (arg == "--quality" && i + 1 < argc) {
      options.quality = argv[++i];
      options.gameOptions.quality = options.quality;
    } else if (arg == "--synthetic") {
      options.game = false;
    } else if (arg == "--game") {
      options.synthetic = false;
    } else if (arg == "--scene" && i + 1 < argc) {
      options.gameOptions.scene = argv[++i];
    } else if (arg == "--seconds" && i + 1 < argc) {
      options.gameOptions.seconds = std::max(1.0, std::atof(argv[++i]));
    }
  }
  return options;
}
constexpr int kWarmUpFrames = 30;
constexpr int kMeasuredFrames = 300;

std::shared_ptr<engine::Texture> CheckTexture(glm::u8vec4 a, glm::u8vec4 b) {
  engine::Image image(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) image.Set(x, y, ((x / 8 + y / 8) % 2) ? a : b);
  }
  return engine::Texture::FromImage("Check", std::move(image));
}

std::vector<engine::Node*> BuildScene(const Options& run) {
  auto ground = std::make_shared<engine::Material>();
  ground->color = {0.45f, 0.6f, 0.35f, 1};
  ground->texture = CheckTexture({120, 160, 90, 255}, {100, 140, 80, 255});
  ground->textureScale = {20, 20};
  auto* plane = engine::CreateObject("Ground");
  plane->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Plane({200, 200}, 20));
  auto* floor = plane->AddComponent<engine::MeshRenderer>();
  floor->SetMaterial(ground);
  floor->castShadows = false;  // as on a track: the ground takes shadows, it throws none

  // Props as a phone racing game has them: low-poly, 12 to 192 triangles each.
  std::vector<engine::MeshPtr> shapes = {
      engine::MeshShapes::Box({1.5f, 1.5f, 1.5f}), engine::MeshShapes::Sphere(0.8f, 12, 8),
      engine::MeshShapes::Cylinder(0.6f, 1.8f, 10), engine::MeshShapes::Capsule(0.5f, 2.0f, 10, 3),
      engine::MeshShapes::Cone(0.8f, 1.8f, 10)};
  std::vector<engine::MaterialPtr> paints;
  for (int i = 0; i < 8; ++i) {
    auto paint = std::make_shared<engine::Material>();
    paint->color = {0.3f + 0.09f * i, 0.9f - 0.1f * i, 0.4f + 0.05f * (i % 3), 1};
    if (i % 2 == 0) paint->texture = CheckTexture({255, 255, 255, 255}, {170, 170, 170, 255});
    paints.push_back(paint);
  }
  std::vector<engine::Node*> spinning;
  if (run.boxesOnly) shapes.resize(1);
  for (int i = 0; i < run.meshes; ++i) {
    auto* object = engine::CreateObject("Prop");
    int column = i % 25, row = i / 25;
    object->node().SetPosition({(column - 12) * 3.0f, 1.0f, row * 3.0f});
    object->AddComponent<engine::MeshSource>()->SetMesh(shapes[i % shapes.size()]);
    object->AddComponent<engine::MeshRenderer>()->SetMaterial(paints[(i / 5) % paints.size()]);
    if (i % 4 == 0) spinning.push_back(&object->node());
  }

  auto* sun = engine::CreateObject("Sun");
  sun->node().SetRotation(engine::math::LookRotation({0.5f, -1.0f, 0.7f}));
  sun->AddComponent<engine::Light>()->shadows = run.shadows;

  auto* camera = engine::CreateObject("Player_Camera");
  camera->node().SetPosition({0, 14, -18});
  camera->node().LookAt({0, 0, 25});
  camera->AddComponent<engine::Camera>()->farPlane = 500.0f;
  return spinning;
}

// Processor time of this process over all its threads (the software GL rasterises on
// several): steadier than wall time on a busy machine.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const Options run = ParseOptions(argc, argv);
  if (!run.synthetic) {
    RunGameBenchmarks(run.gameOptions);
    return 0;
  }
  engine::WindowOptions options;
  options.title = "Moltarra render benchmark";
  options.vsync = false;
  auto window = engine::Window::Open(options);
  if (!window) {
    std::printf("render: no display, nothing measured (run under xvfb-run)\n");
    return 0;
  }
  std::vector<double> frames, cpu;
  engine::RenderStats stats;
  {
    engine::Engine engine(1);
    auto& renderer = engine.System<engine::RenderSystem>();
    renderer.SetWindow(window.get());
    renderer.DrawStraightToWindow(!run.keptFrames);
    renderer.SetQuality(engine::ParseQuality(run.quality).value_or(engine::RenderQuality::High));
    std::vector<engine::Node*> spinning = BuildScene(run);
#if MOLTARRA_BENCH_WITH_UI
    UiWidgetSet ui = CreateUiWidgets(200);
#endif
    for (int frame = 0; frame < kWarmUpFrames + kMeasuredFrames; ++frame) {
      SDL_Event event;
      while (window->PollEvent(event)) {
      }
      for (engine::Node* node : spinning) node->Rotate({0, 1.5f, 0});
#if MOLTARRA_BENCH_WITH_UI
      UpdateSomeUiWidgets(ui, frame);
#endif
      if (frame + 1 == kWarmUpFrames + kMeasuredFrames && !run.screenshot.empty()) renderer.KeepNextFrame();
      auto start = Clock::now();
      double cpuStart = ProcessCpuMs();
      engine.Tick(1.0f / 60.0f);
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (frame >= kWarmUpFrames) {
        frames.push_back(ms);
        cpu.push_back(ProcessCpuMs() - cpuStart);
      }
    }
    stats = renderer.lastFrameStats();
    if (!run.screenshot.empty()) renderer.SaveScreenshot(run.screenshot);
    renderer.SetWindow(nullptr);
  }
  double mean = std::accumulate(frames.begin(), frames.end(), 0.0) / frames.size();
  glm::ivec2 size = window->drawableSize();
  std::printf("render: %d %s%s at %dx%d, sun shadows %s, vsync off, %s quality, %s, %d frames\n", run.meshes,
              run.boxesOnly ? "boxes" : "low-poly props", MOLTARRA_BENCH_WITH_UI ? " + 200 UI widgets" : "", size.x,
              size.y, run.shadows ? "on" : "off", run.quality.c_str(),
              run.keptFrames ? "kept frames copied to the window" : "straight to the window", kMeasuredFrames);
  std::printf(
      "render: main pass %d draw calls, %d instances, %d triangles (%d too small to draw); shadow pass %d draw "
      "calls, %d triangles\n",
      stats.drawCalls, stats.instances, stats.triangles, stats.tooSmall, stats.shadowDrawCalls, stats.shadowTriangles);
  std::printf("render: frame time median %.2f ms, 90th percentile %.2f ms, mean %.2f ms (goal: median <= 8 ms)\n",
              Percentile(frames, 0.5), Percentile(frames, 0.9), mean);
  std::printf("render: processor time per frame over all threads, median %.2f ms\n", Percentile(cpu, 0.5));
#if MOLTARRA_BENCH_WITH_UI
  RunUiWidgetBenchmark();
#endif
  if (run.game) RunGameBenchmarks(run.gameOptions);
  return 0;
}
