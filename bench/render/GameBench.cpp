#include "GameBench.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path GameProgram() { return fs::read_symlink("/proc/self/exe").parent_path() / "moltarra"; }

struct Run {
  int status = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;  // all the program's threads, the GL's shading threads too
};

// Runs the game program with its output dropped; waits for it.
Run RunProgram(const std::vector<std::string>& arguments) {
  Run run;
  std::vector<char*> argv;
  std::string program = GameProgram().string();
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (child < 0) return run;
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.cpuSeconds =
      usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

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

void PrintFigure(const char* name, const nlohmann::json& f) {
  std::printf("  %-8s median %6.2f ms   95th %6.2f ms   99th %6.2f ms\n", name, f.value("median", 0.0),
              f.value("p95", 0.0), f.value("p99", 0.0));
}

void RaceAtQuality(const std::string& scene, const std::string& quality, double seconds, const fs::path& dir) {
  fs::path report = dir / ("report-" + quality + ".json");
  Run run = RunProgram({"--scene", scene, "--autopilot", "--seed", "11", "--max-fps", "0", "--quality", quality,
                        "--seconds", std::to_string(seconds), "--data-dir", dir.string(), "--report", report.string()});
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
  PrintFigure("logic", frames["logicMs"]);
  PrintFigure("physics", frames["physicsMs"]);
  PrintFigure("render", frames["renderMs"]);
  PrintFigure("present", frames["presentMs"]);
  std::printf("  processor time over all threads: %.2f cores (goal at high: median <= 8 ms, 99th <= 16 ms)\n",
              run.cpuSeconds / run.wallSeconds);
}

void StartUp(const fs::path& dir) {
  Run run = RunProgram({"--frames", "1", "--max-fps", "0", "--data-dir", dir.string()});
  std::smatch found;
  std::string log = ReadFile(dir / "moltarra.log");
  if (std::regex_search(log, found, std::regex(R"(First frame drawn ([0-9.]+) s after start)"))) {
    std::printf(
        "start-up: first title frame drawn %s s after start; the whole run of one frame %.2f s "
        "(goal <= 0.5 s)\n",
        found[1].str().c_str(), run.wallSeconds);
  } else {
    std::printf("start-up: no first frame in the log (status %d)\n", run.status);
  }
}

void IdleTitle(const fs::path& dir) {
  const double seconds = 8.0;
  Run run = RunProgram({"--seconds", std::to_string(seconds), "--data-dir", dir.string()});
  std::printf("idle title screen with the frame limiter: %.2f cores over %.1f s (goal <= 1 core)\n",
              run.cpuSeconds / run.wallSeconds, run.wallSeconds);
}

}  // namespace

void RunGameBenchmarks(const GameBenchOptions& options) {
  fs::path dir = fs::temp_directory_path() / ("moltarra-game-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  StartUp(dir / "start");
  IdleTitle(dir / "idle");
  std::vector<std::string> qualities = {"high", "medium", "low"};
  if (!options.quality.empty()) qualities = {options.quality};
  for (const std::string& quality : qualities) RaceAtQuality(ChosenScene(options), quality, options.seconds, dir);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}
