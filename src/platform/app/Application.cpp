/*
 * Takes the program from its command line to its exit status. RunApplication parses the switches
 * into the shared AppOptions, opens the log and the settings store, builds the engine, loads the
 * starting scene and hands over to the headless or windowed runner. The game supplies its names,
 * scenes and start callback through SetGameHooks, which has to be called first because the help
 * text, data folder and log name come from there. The store outlives the engine and is saved after
 * the engine has gone.
 */
#include "platform/app/Application.h"

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "platform/app/AppOptions.h"
#include "platform/app/DevelopmentLog.h"
#include "platform/app/FrameStatistics.h"
#include "platform/app/Runners.h"
#include "platform/app/SwitchChecks.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/resources/SceneManager.h"
#include "platform/services/GameService.h"
#include "platform/store/Store.h"

namespace engine {

namespace {

// Built on first use, so the hooks can be set from anywhere without depending on the order in
// which static objects are initialized.
GameHooks& Hooks() {
  static GameHooks hooks;
  return hooks;
}

std::filesystem::path DefaultDataDir(const std::string& folder) {
  // A variable that is set but empty counts as unset. With HOME=/home/me and folder "kart" the
  // result is /home/me/.local/share/kart; with neither variable it is kart-data in the working
  // directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / folder;
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / folder;
  }
  return std::filesystem::current_path() / (folder + "-data");
}

// The start of the program's own lines on the error output.
std::string ErrorPrefix() { return Hooks().folder + ": "; }

// The switches write straight into `options`, so it must outlive the parse. A switch that isn't
// given leaves the default from AppOptions in place.
void DescribeCommandLine(CLI::App& cli, AppOptions& options) {
  cli.add_flag("--headless", options.headless, "Run without a window or sound device, as fast as possible");
  cli.add_option_function<std::string>(
      "--seed",
      [&options](const std::string& text) {
        // Parsed by hand to give one message that names the full 64-bit range; the ValidationError
        // is a ParseError, so RunApplication catches it like any other bad switch.
        if (!SwitchChecks::ParseSeed(text, options.seed)) {
          throw CLI::ValidationError("--seed",
                                     "needs a whole number from 0 to 18446744073709551615, not \"" + text + "\"");
        }
      },
      "Seed of the run's random generator (reproducible runs)");
  cli.add_option("--data-dir", options.dataDir, "Where the settings store and the log live")
      ->check(SwitchChecks::NotEmpty());
  cli.add_option("--language", options.language, "Language name overriding the system's (English, Japanese, Turkish)");
  cli.add_option("--scene", options.scene, "Scene to start in (a file under assets/scenes)");
  cli.add_option("--track", options.track, "Race on this track file instead of the scene's own track");
  cli.add_option("--log-level", options.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}));
  cli.add_option("--frames", options.frames, "Stop after this many frames")->check(SwitchChecks::PositiveCount());
  cli.add_option("--seconds", options.seconds, "Stop after this many seconds of run time")
      ->check(SwitchChecks::PositiveSeconds());
  cli.add_option("--frame-time", options.frameTime, "Headless frame time in seconds")
      ->check(SwitchChecks::PositiveSeconds());
  cli.add_flag("--autopilot", options.autopilot, "The computer drives the player's vehicle from the start");
  cli.add_option("--races", options.races, "Run this many races one after another (with --autopilot)")
      ->check(SwitchChecks::PositiveCount())
      ->needs("--autopilot");
  cli.add_option("--script", options.script, "Timed input events (keys, pointer presses, tilt) to play")
      ->check(SwitchChecks::ReadableFile());
  cli.add_option("--report", options.report, "Write a JSON summary of the race to this file")
      ->check(SwitchChecks::NotEmpty());
  cli.add_option("--screenshot", options.screenshot, "Save a PNG of the screen to this file")
      ->check(SwitchChecks::NotEmpty());
  cli.add_option("--at", options.screenshotAt, "Game time in seconds at which --screenshot is taken")
      ->check(SwitchChecks::NonNegativeSeconds())
      ->needs("--screenshot");
  cli.add_option("--audio-capture", options.audioCapture, "Write everything the game plays to this WAV file")
      ->check(SwitchChecks::NotEmpty());
  cli.add_option("--max-fps", options.maxFps, "Frames a second at most in a window (0: no limit)")
      ->check(CLI::Range(0, 1000));
  cli.add_option("--quality", options.quality, "Render quality for this run: low, medium or high")
      ->check(CLI::IsMember({"low", "medium", "high"}));
  cli.add_flag("--no-game-services", options.noGameServices, "Run as on a device without a game service");
}

// The scripted input and the sound capture asked for on the command line.
bool StartInputAndSound(const AppOptions& options) {
  Input::Current();  // made before the UI, so widgets see this frame's pointer events
  if (!options.script.empty() && !Input::Current().LoadScript(options.script)) {
    std::cerr << ErrorPrefix() << "cannot read the input script " << options.script << "\n";
    return false;
  }
  if (!options.audioCapture.empty() && !AudioSystem::Current().StartCapture(options.audioCapture)) {
    std::cerr << ErrorPrefix() << "cannot write the sound capture " << options.audioCapture << "\n";
    return false;
  }
  return true;
}

// The frame statistics of this run, published while it lasts.
struct RunStatistics {
  FrameStatistics statistics;
  RunStatistics() { FrameStatistics::SetRunning(&statistics); }
  ~RunStatistics() { FrameStatistics::SetRunning(nullptr); }
  // A copy's destructor would clear the published pointer while the original is still in use.
  RunStatistics(const RunStatistics&) = delete;
  RunStatistics& operator=(const RunStatistics&) = delete;
};

}  // namespace

AppOptions& AppOptions::Current() {
  static AppOptions options;
  return options;
}

void SetGameHooks(GameHooks hooks) { Hooks() = std::move(hooks); }
const GameHooks& CurrentGameHooks() { return Hooks(); }

std::string StartingScene(const GameHooks& hooks, const AppOptions& options) {
  if (!options.scene.empty()) return options.scene;
  // Headless, autopilot and --track runs skip the splash scene and begin in firstScene. An
  // explicit --scene has already won above, whatever the other switches say.
  const bool straightToTheRace = options.headless || options.autopilot || !options.track.empty();
  return straightToTheRace || hooks.splashScene.empty() ? hooks.firstScene : hooks.splashScene;
}

int RunApplication(int argc, char** argv) {
  AppOptions& options = AppOptions::Current();
  // The options object is shared by the whole process, so a second run must not inherit switches
  // from the one before.
  options = AppOptions{};
  const GameHooks& game = Hooks();
  CLI::App cli{game.summary.empty() ? game.name : game.name + ", " + game.summary};
  DescribeCommandLine(cli, options);
  // A bad switch gets one line, not a second one about --help.
  cli.failure_message([](const CLI::App*, const CLI::Error& e) { return ErrorPrefix() + e.what() + "\n"; });
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help also arrives here as a ParseError; exit prints the text and returns 0 for it, and a
    // nonzero code for a real error.
    return cli.exit(e);
  }
  options.seedGiven = cli.count("--seed") > 0;
  // The drawn seed is stored in the options and logged below, so a run without --seed can be
  // repeated by passing the logged number.
  if (!options.seedGiven) options.seed = std::random_device{}();
  if (options.dataDir.empty()) options.dataDir = DefaultDataDir(game.folder);

  // Comes after the data folder is settled, as the log lives in it, and before the steps below
  // that write to the log.
  DevelopmentLog::Open(options.dataDir / (game.folder + ".log"), options.logLevel);
  if (!options.language.empty()) Device::SetLanguageOverride(options.language);
  services::GameService::SetAvailableOnThisDevice(!options.noGameServices);
  spdlog::info("{} starting: seed {}, data in {}, language {}", game.name, options.seed, options.dataDir.string(),
               Device::DeviceLanguage());

  Store store(options.dataDir / "settings.db");
  // `store` is a local, so each return from here on must clear this pointer first, or it would be
  // left pointing at a destroyed object.
  Store::SetCurrent(&store);
  RunStatistics frameStatistics;  // outlives the engine: the last report is written as it ends
  int status;
  {
    // The inner block ends the engine before the store is saved, so settings changed while the
    // engine shuts down are still part of the save.
    Engine engine(options.seed);
    const std::string scene = StartingScene(Hooks(), options);
    // Checked before loading so that a mistyped --scene ends with a message and status 2. This
    // return and the one below leave without saving the store.
    if (!SceneManager::SceneExists(scene)) {
      std::cerr << ErrorPrefix() << "no scene named \"" << scene << "\"\n";
      spdlog::error("No scene named \"{}\"", scene);
      Store::SetCurrent(nullptr);
      return 2;
    }
    SceneManager::LoadScene(scene);
    if (!StartInputAndSound(options)) {
      Store::SetCurrent(nullptr);
      return 2;
    }
    // The game's callback runs with the scene loaded and scripted input and sound capture already
    // started, but before the runner takes over.
    if (Hooks().onStart) Hooks().onStart(engine, options);
    status = options.headless ? RunHeadless(engine, options) : RunWindowed(engine, options);
  }
  store.Save();
  Store::SetCurrent(nullptr);
  spdlog::info("{} stopped with status {}", game.name, status);
  spdlog::default_logger()->flush();
  return status;
}

}  // namespace engine
