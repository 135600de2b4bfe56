#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// What the command line asked for. The game reads the switches that concern it.
struct AppOptions {
  bool headless = false;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::filesystem::path dataDir;
  std::string language;         // empty: the system's
  std::string scene;            // empty: the game's first scene
  std::filesystem::path track;  // empty: the scene's own track
  std::string logLevel = "info";
  std::optional<long long> frames;
  std::optional<double> seconds;
  bool autopilot = false;
  std::filesystem::path script;
  std::filesystem::path report;
  std::filesystem::path screenshot;
  double screenshotAt = 0;
  std::filesystem::path audioCapture;
  float frameTime = 1.0f / 60.0f;  // headless runs
  bool noGameServices = false;     // the game service is unavailable, as on a device without one
  std::optional<int> maxFps;       // windowed runs; 0: no limit, none: the display's rate
  std::string quality;             // "low", "medium", "high"; empty: the stored or measured one
  int races = 1;                   // batch races run one after another (--races)

  static AppOptions& Current();
};

}  // namespace engine
