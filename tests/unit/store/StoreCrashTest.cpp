#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/store/Store.h"
#include "unit/store/StoreFixture.h"

namespace {

using engine::Store;
using namespace std::chrono_literals;

constexpr int kRounds = 60;
constexpr auto kChildLifetime = 5s;  // a child the test forgot to kill stops by itself

std::string LabelFor(int counter) { return "save number " + std::to_string(counter); }

// Large enough to spill over several database pages, so a kill can land in
// the middle of writing one value.
std::string BlobFor(int counter) { return std::string(3000 + counter % 5000, static_cast<char>('a' + counter % 26)); }

// The child: saves ever higher counters (with values that must change along
// with them) and reports each counter on the pipe once its Save() returned.
[[noreturn]] void SaveForever(const std::filesystem::path& file, int reportFd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const auto deadline = std::chrono::steady_clock::now() + kChildLifetime;
  Store store(file);
  for (int counter = store.GetInt("counter") + 1; std::chrono::steady_clock::now() < deadline; ++counter) {
    store.SetInt("counter", counter);
    store.SetString("label", LabelFor(counter));
    store.SetFloat("half", counter * 0.5f);
    store.SetString("blob", BlobFor(counter));
    store.SetInt("slot" + std::to_string(counter % 16), counter);
    if (!store.Save()) {
      _exit(2);
    }
    if (write(reportFd, &counter, sizeof counter) != sizeof counter) {
      _exit(3);
    }
  }
  _exit(0);
}

// The last counter the child reported before it died.
int LastReported(int readFd) {
  int last = 0;
  int counter = 0;
  while (read(readFd, &counter, sizeof counter) == sizeof counter) {
    last = std::max(last, counter);
  }
  return last;
}

// Starts a saving child, waits for its first finished save, kills it after the given
// pause and returns what it reported. Waiting for a save (not for a time) makes every
// round count however slow the machine is.
int RunAndKill(const std::filesystem::path& file, std::chrono::microseconds pause) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return 0;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    SaveForever(file, fds[1]);
  }
  close(fds[1]);
  int first = 0;
  const bool savedOnce = read(fds[0], &first, sizeof first) == sizeof first;
  std::this_thread::sleep_for(pause);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(savedOnce) << "the saving child ended without a save, status " << status;
  EXPECT_TRUE(WIFSIGNALED(status)) << "the saving child ended on its own with status " << status;
  const int reported = std::max(first, LastReported(fds[0]));
  close(fds[0]);
  return reported;
}

TEST(StoreCrash, EverySaveSurvivesAKillAtAnyMoment) {
  storetest::TempDir dir;
  const std::filesystem::path file = dir.path() / "settings.db";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pauseUs(200, 10000);

  int saved = 0;  // the highest counter known to be in the file
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    saved = std::max(saved, RunAndKill(file, std::chrono::microseconds(pauseUs(random))));

    ASSERT_EQ(storetest::IntegrityCheck(file), "ok");
    const Store store(file);
    ASSERT_TRUE(storetest::MovedAsideFiles(file).empty());
    const int counter = store.GetInt("counter");
    // The kill may have cut off the report of one finished save, never more.
    ASSERT_GE(counter, saved);
    ASSERT_LE(counter, saved + 1);
    // Everything written with a counter arrives together with it.
    EXPECT_EQ(store.GetString("label", "none"), counter ? LabelFor(counter) : "none");
    EXPECT_EQ(store.GetFloat("half"), counter * 0.5f);
    EXPECT_TRUE(store.GetString("blob") == (counter ? BlobFor(counter) : ""))
        << "the blob is not the one saved with the counter";
    EXPECT_EQ(store.GetInt("slot" + std::to_string(counter % 16)), counter);
    saved = counter;
  }
  EXPECT_GE(saved, kRounds) << "a round went by without a save";
}

}  // namespace
