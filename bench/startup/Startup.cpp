// Prints how long the game takes from being started to an interactive title in a window:
// the wall time from launching `moltarra` until its log says the title has been drawn and
// takes input. Needs a display (run it under xvfb-run, as the test script does).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path GameBinary() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "moltarra";
}

// One launch with a fresh data folder; seconds until the game's console says the title is
// ready, or a negative number.
double TimeToTitle(const std::filesystem::path& data) {
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  const std::string binary = GameBinary().string();
  const std::string dataDir = data.string();
  int out[2];
  if (pipe(out) != 0) return -1;
  const auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);  // the development log's console lines
    close(out[0]);
    execl(binary.c_str(), binary.c_str(), "--data-dir", dataDir.c_str(), "--seconds", "20",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  double seconds = -1;
  std::string seen;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, static_cast<size_t>(n));
    if (seen.find("Title ready") != std::string::npos) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
  }
  kill(child, SIGTERM);
  close(out[0]);
  waitpid(child, nullptr, 0);
  return seconds;
}

}  // namespace

int main() {
  if (!std::getenv("DISPLAY")) {
    std::printf("startup: no display; run under xvfb-run -a -s \"-screen 0 1280x720x24\"\n");
    return 1;
  }
  const auto data = std::filesystem::temp_directory_path() / "moltarra-bench-startup";
  std::vector<double> runs;
  TimeToTitle(data);  // the first launch warms the file cache
  for (int i = 0; i < 5; ++i) {
    double seconds = TimeToTitle(data);
    if (seconds < 0) {
      std::printf("startup: launch %d never reached the title\n", i + 1);
      return 1;
    }
    runs.push_back(seconds);
  }
  std::filesystem::remove_all(data);
  std::sort(runs.begin(), runs.end());
  std::printf(
      "start to interactive title (windowed, fresh data, 5 launches): median %.3f s, best %.3f s, worst %.3f s"
      " (goal at most 1 s)\n",
      runs[runs.size() / 2], runs.front(), runs.back());
  return 0;
}
