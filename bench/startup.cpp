// Prints how long the game takes from being started to an interactive title in a window:
// the wall time from launching `moltarra` until its log says the title has been drawn and
// takes input. Needs a display (run it under xvfb-run, as the test script does).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path GameBinary() { return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "moltarra"; }

bool LogSays(const std::filesystem::path& log, const std::string& line) {
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find(line) != std::string::npos;
}

// One launch with a fresh data folder; seconds to the title, or a negative number.
double TimeToTitle(const std::filesystem::path& data) {
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  const auto log = data / "moltarra.log";
  const std::string binary = GameBinary().string();
  const std::string dataDir = data.string();
  const auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execl(binary.c_str(), binary.c_str(), "--data-dir", dataDir.c_str(), "--seconds", "20", static_cast<char*>(nullptr));
    _exit(127);
  }
  double seconds = -1;
  while (std::chrono::duration<double>(Clock::now() - start).count() < 20) {
    if (LogSays(log, "Title ready")) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, SIGTERM);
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
  std::printf("start to interactive title (windowed, fresh data, 5 launches): median %.3f s, best %.3f s, worst %.3f s"
              " (goal at most 1 s)\n",
              runs[runs.size() / 2], runs.front(), runs.back());
  return 0;
}
