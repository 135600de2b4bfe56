// Prints what the race's per-frame work costs: route samples on routes of several
// sizes, and whole frames of a race on the test track with more and more racers.
#include <sched.h>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Numbers.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneFile.h"
#include "platform/store/Store.h"
#include "platform/time/Time.h"
#include "race/RaceManager.h"
#include "support/WholeRace.h"
#include "track/Statistics.h"
#include "track/WaypointCircuit.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A round route of `nodes` route nodes, 400 m long.
moltarra::WaypointCircuit& RoundRoute(int nodes) {
  engine::SceneObject* holder = engine::CreateObject("Route");
  holder->SetActive(false);
  auto* route = holder->AddComponent<moltarra::WaypointCircuit>();
  float radius = 400.0f / (2 * engine::math::kPi);
  for (int i = 0; i < nodes; ++i) {
    float angle = 2 * engine::math::kPi * static_cast<float>(i) / static_cast<float>(nodes);
    engine::SceneObject* node = engine::CreateObject("Node", &holder->node());
    node->node().SetPosition({radius * std::cos(angle), 0, radius * std::sin(angle)});
    route->waypointList.items.emplace_back(node);
  }
  holder->SetActive(true);
  return *route;
}

void RouteSamples() {
  std::printf("Route samples (GetRoutePoint, two position queries each):\n");
  for (int nodes : {16, 100, 300}) {
    engine::Engine engine(1);
    moltarra::WaypointCircuit& route = RoundRoute(nodes);
    constexpr int kCalls = 2'000'000;
    float sum = 0;
    auto start = Clock::now();
    for (int i = 0; i < kCalls; ++i) sum += route.GetRoutePoint(static_cast<float>(i % 4000) * 0.1f).position.x;
    double ns = Seconds(start) * 1e9 / kCalls;
    std::printf("  %3d nodes: %7.1f ns per call (checksum %.0f)\n", nodes, ns, static_cast<double>(sum));
  }
}

void RaceFrames(const std::filesystem::path& dataDir) {
  std::printf("Race frames on the test track (racers ridden along the route, physics on):\n");
  for (int racers : {4, 6}) {
    engine::Store store(dataDir / ("bench" + std::to_string(racers) + ".db"));
    engine::Store::SetCurrent(&store);
    {
      engine::Engine engine(7);
      engine::SceneFile::LoadInto(engine::AssetPaths::Resolve("scenes/TestTrack.json"), engine.activeScene());
      engine.Tick(1.0f / 60);
      auto& race = *moltarra::RaceManager::Instance();
      race.totalRacers = racers;
      race.countdownDelay = 0;
      race.countdownFrom = 0;
      race.StartGame();
      while (!race.raceStarted) engine.Tick(1.0f / 60);
      auto riders = engine::FindComponents<moltarra::Statistics>();
      auto& route = *engine::FindComponent<moltarra::WaypointCircuit>();
      std::vector<float> u;
      for (auto* rider : riders) u.push_back(rider->node().position().z);
      constexpr int kFrames = 3000;
      auto start = Clock::now();
      for (int frame = 0; frame < kFrames; ++frame) {
        for (size_t i = 0; i < riders.size(); ++i) {
          u[i] += (20.0f + 2.0f * static_cast<float>(i)) / 60.0f;
          glm::vec3 here = u[i] < 0 ? glm::vec3(0, 0, u[i]) : route.GetRoutePosition(u[i]);
          riders[i]->node().SetPosition(here);
        }
        engine.Tick(1.0f / 60);
      }
      double us = Seconds(start) * 1e6 / kFrames;
      std::printf("  %d racers: %7.1f us per frame\n", racers, us);
    }
    engine::Store::SetCurrent(nullptr);
  }
}

// Six computer racers, three laps of the shipped circuit, headless at one frame per physics
// step, on one core: racer-seconds
// of race simulated per wall-clock second (the goal is at least 4000), and the peak memory.
void WholeRaces(const std::filesystem::path& dataDir, int firstSeed, int lastSeed) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof(one), &one);
  std::printf("Whole races, six computer racers, three laps, headless (one frame per physics step) on one core:\n");
  double racerSeconds = 0, wall = 0;
  for (int seed = firstSeed; seed <= lastSeed; ++seed) {
    engine::Store store(dataDir / ("whole" + std::to_string(seed) + ".db"));
    engine::Store::SetCurrent(&store);
    {
      engine::Engine engine(static_cast<uint64_t>(seed));
      // Headless, one frame per physics step (as `moltarra --headless --frame-time 0.02`):
      // nobody watches, so drawing frames between the steps would buy nothing.
      testing_support::WholeRaceSettings settings;
      settings.frameTime = engine::Time::kFixedStepTime;
      auto outcome = testing_support::RunWholeRace(engine, settings);
      double sum = 0;
      for (const auto& racer : outcome.racers) sum += racer.raceTime;
      std::printf("  seed %d: %.3f racer-seconds in %.2f s (%s)\n", seed, sum, outcome.wallSeconds,
                  outcome.allDone ? "every racer finished" : "not every racer finished");
      racerSeconds += sum;
      wall += outcome.wallSeconds;
    }
    engine::Store::SetCurrent(nullptr);
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  %.0f racer-seconds of race per wall-clock second (goal >= 4000); peak memory %.1f MB\n",
              wall > 0 ? racerSeconds / wall : 0.0, static_cast<double>(usage.ru_maxrss) / 1024.0);
}

}  // namespace

// With the argument "whole" only the whole races run (to profile them alone); "whole N"
// runs the race of seed N alone.
int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::warn);
  bool wholeOnly = argc > 1 && std::string(argv[1]) == "whole";
  int firstSeed = 1, lastSeed = 3;
  if (wholeOnly && argc > 2) firstSeed = lastSeed = std::max(1, std::atoi(argv[2]));
  auto dir = std::filesystem::temp_directory_path() / ("moltarra-race-bench-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(dir);
  if (!wholeOnly) {
    RouteSamples();
    RaceFrames(dir);
  }
  WholeRaces(dir, firstSeed, lastSeed);
  std::filesystem::remove_all(dir);
  return 0;
}
