// Prints how long the game takes from being started to its title in a window, and what an
// idle title costs:
// - a player's start, which opens with the splash: the wall time from launching `moltarra`
//   until its log says the splash's first frame has been drawn, and until the title is ready
//   after the splash (drawn and taking input; the splash itself lasts a little over 3 s);
// - the same straight to the title (--scene Game): the first title frame and the title ready;
// - the processor time (all threads, the software rasteriser's too) of a title left alone for
//   20 s once it is ready, with the frame limiter at the display's rate.
// Needs a display (run it under xvfb-run, as the test script does).
//
//   bench_startup [--launches N] [--idle-seconds S] [--scene NAME]   (--scene: time that scene only)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path GameBinary() { return fs::read_symlink("/proc/self/exe").parent_path() / "moltarra"; }

struct Options {
  int launches = 7;
  double idleSeconds = 20.0;
  std::string scene;
};

pid_t Launch(const std::vector<std::string>& arguments, int outputFd) {
  std::vector<std::string> copies = arguments;
  std::string binary = GameBinary().string();
  std::vector<char*> argv{binary.data()};
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stdout);  // the child must not print this process's unflushed lines again
  pid_t child = fork();
  if (child == 0) {
    dup2(outputFd, 1);
    dup2(outputFd, 2);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

std::vector<std::string> GameArguments(const std::string& scene, const fs::path& data, double seconds) {
  std::vector<std::string> arguments{"--data-dir", data.string(), "--seconds", std::to_string(seconds)};
  if (!scene.empty()) arguments.insert(arguments.end(), {"--scene", scene});
  return arguments;
}

struct Launched {
  double firstFrame = -1;  // seconds from the launch to the first title frame drawn
  double titleReady = -1;  // ... to the title drawn and taking input
};

// One launch with a fresh data folder, as a first start on a new machine.
Launched TimeToTitle(const std::string& scene, const fs::path& data) {
  fs::remove_all(data);
  fs::create_directories(data);
  Launched launched;
  int out[2];
  if (pipe(out) != 0) return launched;
  const auto start = Clock::now();
  pid_t child = Launch(GameArguments(scene, data, 30), out[1]);
  close(out[1]);
  std::string seen;
  char buffer[4096];
  auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, static_cast<size_t>(n));
    if (launched.firstFrame < 0 && seen.find("First frame drawn") != std::string::npos) launched.firstFrame = since();
    if (seen.find("Title ready") != std::string::npos) {
      launched.titleReady = since();
      break;
    }
  }
  if (child > 0) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }
  close(out[0]);
  return launched;
}

// The processor time a process has used so far, all its threads, in seconds.
double ProcessorSeconds(pid_t pid) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!file) return -1;
  char text[1024] = {};
  size_t n = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[n] = 0;
  const char* fields = std::strrchr(text, ')');  // the program's name may hold spaces
  unsigned long user = 0, system = 0;
  if (!fields || std::sscanf(fields + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2) {
    return -1;
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Processor time over wall time of a title left alone once it is ready (1.0 = one core kept
// busy); start-up itself is not counted.
double IdleTitleCores(const Options& options, const std::string& scene, const fs::path& data, double& wallSeconds) {
  fs::remove_all(data);
  fs::create_directories(data);
  int out[2];
  if (pipe(out) != 0) return -1;
  pid_t child = Launch(GameArguments(scene, data, options.idleSeconds + 30), out[1]);
  close(out[1]);
  std::string seen;
  char buffer[4096];
  for (ssize_t n; seen.find("Title ready") == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, static_cast<size_t>(n));
  }
  const int readEnd = out[0];
  std::thread drain([readEnd] {  // a full pipe would stall the game's logging, and the game with it
    char rest[4096];
    while (read(readEnd, rest, sizeof rest) > 0) {
    }
  });
  double cores = -1;
  if (child > 0 && seen.find("Title ready") != std::string::npos) {
    const auto start = Clock::now();
    const double before = ProcessorSeconds(child);
    std::this_thread::sleep_for(std::chrono::duration<double>(options.idleSeconds));
    const double after = ProcessorSeconds(child);
    wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (before >= 0 && after >= 0) cores = (after - before) / wallSeconds;
  }
  if (child > 0) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }
  drain.join();
  close(out[0]);
  return cores;
}

struct Spread {
  double median = 0, best = 0, worst = 0;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--launches" && hasValue) {
      options.launches = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--idle-seconds" && hasValue) {
      options.idleSeconds = std::max(1.0, std::atof(argv[++i]));
    } else if (a == "--scene" && hasValue) {
      options.scene = argv[++i];
    } else {
      std::printf("usage: bench_startup [--launches N] [--idle-seconds S] [--scene NAME]\n");
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  if (!std::getenv("DISPLAY")) {
    std::printf("startup: no display; run under xvfb-run -a -s \"-screen 0 1280x720x24\"\n");
    return 1;
  }
  const fs::path data = fs::temp_directory_path() / ("moltarra-bench-startup-" + std::to_string(getpid()));
  const double loadBefore = LoadAverage();
  std::printf("start-up, windowed, fresh data folder, %d launches each (load average %.1f):\n", options.launches,
              loadBefore);
  struct Series {
    std::string scene;
    const char* firstFrame;
    const char* ready;
  };
  std::vector<Series> series;
  if (options.scene.empty()) {
    series = {{"", "a player's start, first frame (the splash)", "  title ready after the splash"},
              {"Game", "straight to the title, first title frame", "  interactive title"}};
  } else {
    series = {{options.scene, "first frame drawn", "  ready (\"Title ready\")"}};
  }
  for (const Series& run : series) {
    TimeToTitle(run.scene, data);  // the first launch warms the file cache
    std::vector<double> firstFrames, titles;
    for (int i = 0; i < options.launches; ++i) {
      Launched launched = TimeToTitle(run.scene, data);
      if (launched.firstFrame < 0 || launched.titleReady < 0) {
        std::printf("startup: launch %d never reached the title\n", i + 1);
        fs::remove_all(data);
        return 1;
      }
      firstFrames.push_back(launched.firstFrame);
      titles.push_back(launched.titleReady);
    }
    Spread first = SpreadOf(firstFrames), ready = SpreadOf(titles);
    std::printf("  %-45s median %.3f s, best %.3f s, worst %.3f s (goal at most 0.5 s)\n", run.firstFrame, first.median,
                first.best, first.worst);
    std::printf("  %-45s median %.3f s, best %.3f s, worst %.3f s%s\n", run.ready, ready.median, ready.best,
                ready.worst, run.scene.empty() ? "" : " (goal at most 1 s)");
  }
  double wall = 0;
  double cores = IdleTitleCores(options, options.scene.empty() ? "Game" : options.scene, data, wall);
  if (cores < 0) {
    std::printf("idle title: the title never came up or its processor time could not be read\n");
  } else {
    std::printf("idle title with the frame limiter: %.2f cores over %.1f s (goal at most 1 core; load average %.1f)\n",
                cores, wall, LoadAverage());
  }
  fs::remove_all(data);
  return 0;
}
