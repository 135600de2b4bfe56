/*
 * Runs the game program as a child process and turns what it leaves behind into printed figures.
 * RunGameBenchmarks makes one temporary directory, measures start-up and the idle title, then
 * races once per quality on assets changed to hold the wanted racer count. Each run goes through
 * RunProgram, which supplies the exit status, wall time and processor time. Frame figures come
 * from the JSON report the game writes, and the first-frame time from its log. The directory
 * therefore has to stay until the last run has been read.
 */
#include "GameBench.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRacers = 6;  // every one driven by the computer, the player's too

// Follows Linux's link to the running executable, so the game is found beside this benchmark
// whatever the current directory is. Both programs must sit in the same folder.
fs::path GameProgram() { return fs::read_symlink("/proc/self/exe").parent_path() / "moltarra"; }

struct Run {
  // Stays -1 when the fork fails or a signal ends the program; 127 is what the child returns when
  // the game cannot be started.
  int status = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;  // all the program's threads, the GL's shading threads too
};

// Runs the game program with its output dropped; waits for it.
Run RunProgram(const std::vector<std::string>& arguments, const fs::path& assets = {}) {
  Run run;
  // execv wants writable char pointers with a null at the end. They point into program and copies,
  // so neither may change or go out of scope before the call.
  std::vector<char*> argv;
  std::string program = GameProgram().string();
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stdout);  // else the child prints again what this process has not written yet
  auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    // This runs in the child only, so the parent's own environment and output streams are
    // untouched.
    if (!assets.empty()) setenv("MOLTARRA_ASSETS", assets.c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(program.c_str(), argv.data());
    // _exit skips the exit handlers and stream flushing the child inherited from this process,
    // which are the parent's to run.
    _exit(127);
  }
  if (child < 0) return run;
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child; getrusage for children would add up all the earlier
  // runs as well.
  wait4(child, &status, 0, &usage);
  run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.cpuSeconds =
      usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A file that cannot be opened gives an empty text. Callers rely on that: the JSON parse then
// yields a discarded value, and the log search finds nothing.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ChosenScene(const GameBenchOptions& options) {
  if (!options.scene.empty()) return options.scene;
  return fs::exists(fs::path(MOLTARRA_DEFAULT_ASSET_DIR) / "scenes" / "Game.json") ? "Game" : "TestTrack";
}

fs::path AssetRoot() {
  const char* assets = std::getenv("MOLTARRA_ASSETS");
  // A variable that is set but empty counts as unset.
  return assets && *assets ? fs::path(assets) : fs::path(MOLTARRA_DEFAULT_ASSET_DIR);
}

// The scene's race starts with the racer count of its file (it does not read the player's
// stored race choices), so the runs race on a copy of the assets whose scene asks for
// kRacers: everything else is linked to the shipped files. Empty when it cannot be made.
fs::path AssetsWithRacers(const std::string& scene, const fs::path& dir) {
  const fs::path shipped = AssetRoot();
  // Parsing with exceptions off turns bad text into a discarded value, which fails the is_object
  // test below and leads to the empty result.
  nlohmann::json json = nlohmann::json::parse(ReadFile(shipped / "scenes" / (scene + ".json")), nullptr, false);
  bool set = false;
  if (json.is_object() && json.contains("objects") && json["objects"].is_array()) {
    for (auto& object : json["objects"]) {
      if (!object.is_object() || !object.contains("components")) continue;
      for (auto& component : object["components"]) {
        if (component.is_object() && component.value("type", "") == "RaceManager") {
          component["totalRacers"] = kRacers;
          set = true;
        }
      }
    }
  }
  // Returns before anything is created on disk, so a scene without a race manager leaves no
  // half-made asset folder.
  if (!set) return {};
  const fs::path assets = dir / "assets";
  std::error_code error;
  fs::create_directories(assets / "scenes", error);
  for (const auto& entry : fs::directory_iterator(shipped, error)) {
    // The scenes folder has to be a real directory of its own, since a linked one would send the
    // changed scene into the shipped assets.
    if (entry.path().filename() != "scenes")
      fs::create_directory_symlink(entry.path(), assets / entry.path().filename(), error);
  }
  for (const auto& entry : fs::directory_iterator(shipped / "scenes", error)) {
    // The chosen scene is not linked, because opening a link for writing follows it and would
    // overwrite the shipped file.
    if (entry.path().filename() != scene + ".json")
      fs::create_symlink(entry.path(), assets / "scenes" / entry.path().filename(), error);
  }
  // The unnamed stream closes at the end of this statement, so the scene is written out before the
  // game starts.
  std::ofstream(assets / "scenes" / (scene + ".json")) << json.dump(1);
  return assets;
}

void PrintFigure(const char* name, const nlohmann::json& f) {
  std::printf("  %-8s median %6.2f ms   95th %6.2f ms   99th %6.2f ms\n", name, f.value("median", 0.0),
              f.value("p95", 0.0), f.value("p99", 0.0));
}

void RaceAtQuality(const std::string& scene, const std::string& quality, double seconds, const fs::path& dir,
                   const fs::path& assets) {
  fs::path report = dir / ("report-" + quality + ".json");
  // The seed and autopilot are the same for every quality, so the runs differ in quality and not
  // in how the race is set up. With empty assets, RunProgram leaves MOLTARRA_ASSETS as it was
  // inherited.
  Run run = RunProgram({"--scene", scene, "--autopilot", "--seed", "11", "--max-fps", "0", "--quality", quality,
                        "--seconds", std::to_string(seconds), "--data-dir", dir.string(), "--report", report.string()},
                       assets);
  if (run.status != 0) {
    std::printf("game: %s at %s quality: the program ended with status %d\n", scene.c_str(), quality.c_str(),
                run.status);
    return;
  }
  nlohmann::json json = nlohmann::json::parse(ReadFile(report), nullptr, false);
  if (json.is_discarded() || !json.contains("frames")) {
    std::printf("game: %s at %s quality: no frame figures in the report\n", scene.c_str(), quality.c_str());
    return;
  }
  const auto& frames = json["frames"];
  std::printf("game: %s, %zu racers, 1280x720 window, --max-fps 0, %s quality: %d frames in %.0f s\n", scene.c_str(),
              json["racers"].size(), quality.c_str(), frames.value("count", 0), seconds);
  PrintFigure("frame", frames["frameMs"]);
  PrintFigure("busy", frames["busyMs"]);
  PrintFigure("logic", frames["logicMs"]);
  PrintFigure("physics", frames["physicsMs"]);
  PrintFigure("render", frames["renderMs"]);
  PrintFigure("present", frames["presentMs"]);
  // The drawing thread's own processor time: the figure that moves least with the machine's load.
  PrintFigure("draw cpu", frames["renderProcessorMs"]);
  // -1 stands for a report without this count, which prints as "uncounted"; zero remains a valid
  // count. As an example, 1,382,400 pixels over the window's 921,600 print as 1.50 per window
  // pixel.
  const double pixels = frames.value("pixelsShaded", -1.0);
  std::printf("  per frame (medians, the same on any load): %.0f draw calls, %.0f triangles, %s pixels shaded",
              frames.value("drawCalls", 0.0), frames.value("triangles", 0.0),
              pixels < 0 ? "uncounted" : std::to_string(static_cast<long long>(pixels)).c_str());
  if (pixels >= 0) std::printf(" (%.2f per window pixel)", pixels / (1280.0 * 720.0));
  std::printf("\n");
  // Processor time over wall time gives the average number of busy cores: 30 s of processor time
  // in a 20 s run is 1.50.
  std::printf("  processor time over all threads: %.2f cores (goal at high: median <= 8 ms, 99th <= 16 ms)\n",
              run.cpuSeconds / run.wallSeconds);
}

// The seconds in the log's "First frame drawn N s after start" line, or an empty text. A plain
// search: this program's other figures need no pattern matching.
std::string FirstFrameSeconds(const std::string& log) {
  const std::string before = "First frame drawn ", after = " s after start";
  // A match of the opening words alone is not enough, so the search moves on one character and
  // tries again until the whole phrase fits.
  for (size_t at = log.find(before); at != std::string::npos; at = log.find(before, at + 1)) {
    const size_t start = at + before.size();
    const size_t end = log.find_first_not_of("0123456789.", start);
    // "First frame drawn 0.42 s after start" yields "0.42". The npos test has to come before
    // compare, which throws when its position lies past the end of the text.
    if (end != start && end != std::string::npos && log.compare(end, after.size(), after) == 0) {
      return log.substr(start, end - start);
    }
  }
  return "";
}

void StartUp(const fs::path& dir) {
  // Straight to the title: a player's start shows the splash first (bench_startup times both).
  Run run = RunProgram({"--scene", "Game", "--frames", "1", "--max-fps", "0", "--data-dir", dir.string()});
  // The caller passes a directory used by this run alone, so the log cannot hold a first-frame
  // line from another run.
  const std::string seconds = FirstFrameSeconds(ReadFile(dir / "moltarra.log"));
  if (!seconds.empty()) {
    std::printf(
        "start-up: first title frame drawn %s s after start; the whole run of one frame %.2f s "
        "(goal <= 0.5 s)\n",
        seconds.c_str(), run.wallSeconds);
  } else {
    std::printf("start-up: no first frame in the log (status %d)\n", run.status);
  }
}

void IdleTitle(const fs::path& dir) {
  const double seconds = 8.0;
  // No --max-fps is passed here, unlike in the other runs, so the frame limiter stays at work and
  // the figure shows what an idle player would see.
  Run run = RunProgram({"--scene", "Game", "--seconds", std::to_string(seconds), "--data-dir", dir.string()});
  std::printf("idle title screen with the frame limiter: %.2f cores over %.1f s (goal <= 1 core)\n",
              run.cpuSeconds / run.wallSeconds, run.wallSeconds);
}

}  // namespace

void RunGameBenchmarks(const GameBenchOptions& options) {
  // The process id in the name keeps two benchmarks running at once out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("moltarra-game-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  StartUp(dir / "start");
  IdleTitle(dir / "idle");
  std::vector<std::string> qualities = {"high", "medium", "low"};
  if (!options.quality.empty()) qualities = {options.quality};
  const std::string scene = ChosenScene(options);
  // Made once and shared by all qualities. An empty path is not an error: the races still run,
  // with the scene's own racer count.
  const fs::path assets = AssetsWithRacers(scene, dir);
  if (assets.empty())
    std::printf("game: %s has no race manager to give %d racers; it races as shipped\n", scene.c_str(), kRacers);
  for (const std::string& quality : qualities) RaceAtQuality(scene, quality, options.seconds, dir, assets);
  std::error_code ignored;
  // The error code overload keeps a failed clean-up from throwing after the figures have been
  // printed.
  fs::remove_all(dir, ignored);
}
