/*
 * Tests DataFile on a real file system: atomic replacement, reading with a size limit, a
 * replacement that fails, and moving a file aside. In the kill test a forked child keeps swapping
 * two versions of one file, and a pipe tells the parent when the first swap is done. The parent
 * then sleeps a random time, kills and reaps the child, and compares the file with both versions.
 */
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/store/DataFile.h"
#include "support/EngineFixture.h"

namespace {

using engine::DataFile;
namespace fs = std::filesystem;

std::string ContentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two versions large enough that a write takes many system calls' worth of pages.
std::string Version(int n) { return std::string(400000 + n * 1000, static_cast<char>('A' + n)); }

// The child: replaces the file with one version after the other until it is killed,
// telling the parent once the first replacement is done.
[[noreturn]] void ReplaceForever(const fs::path& file, int reportFd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // An ASSERT in the parent can return before it reaches kill(); the child then ends at this
  // deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string error;
  for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
    // Rounds alternate between Version(1), 401000 times 'B', and Version(2), 402000 times 'C'. A
    // mix of the two differs in length or content from both.
    if (!DataFile::WriteAtomically(file, Version(round % 2 + 1), error)) _exit(2);
    if (round == 0 && write(reportFd, &round, sizeof round) != sizeof round) _exit(3);
  }
  // _exit skips the exit handlers and stream buffers that fork copied from the test process.
  _exit(0);
}

TEST(DataFileTest, AKillAtAnyMomentLeavesOneWholeVersion) {
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "ghosts" / "lap.ghost";
  std::string error;
  ASSERT_TRUE(DataFile::WriteAtomically(file, Version(0), error)) << error;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pauseUs(0, 8000);
  for (int round = 0; round < 20; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      ReplaceForever(file, fds[1]);
    }
    // With the parent's write end closed, read() returns 0 instead of blocking if the child dies
    // before it reports.
    close(fds[1]);
    int first = 0;
    // Waiting for the first replacement guarantees that Version(0) is gone, since the check below
    // does not accept it.
    ASSERT_EQ(read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped, nothing writes to the file while it is read.
    waitpid(child, &status, 0);
    close(fds[0]);
    const std::string now = ContentsOf(file);
    ASSERT_TRUE(now == Version(1) || now == Version(2))
        << "round " << round << ": the file holds " << now.size() << " bytes of no whole version";
  }
}

TEST(DataFileTest, ReadRefusesAFileLongerThanAskedAndSaysNothingOfAMissingOne) {
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "big";
  std::string error;
  ASSERT_TRUE(DataFile::WriteAtomically(file, std::string(2000, 'x'), error));
  // The limit is inclusive: 2000 bytes are refused at 1999 and read at 2000.
  EXPECT_FALSE(DataFile::Read(file, 1999, error));
  EXPECT_NE(error.find("2000 bytes"), std::string::npos) << error;
  auto whole = DataFile::Read(file, 2000, error);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 2000u);
  EXPECT_FALSE(DataFile::Read(dir.path() / "none", 100, error));
  // The string held the text of the refused read earlier, so this also shows that old text does
  // not linger. An empty error tells a missing file from a failed read.
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_FALSE(DataFile::Read(dir.path(), 100, error)) << "a folder is not a data file";
  EXPECT_FALSE(error.empty());
}

TEST(DataFileTest, AWriteThatCannotReplaceTheFileLeavesItAndNoTemporaryFile) {
  testing_support::TempDir dir;
  // A folder where the file should be: the rename fails after the bytes were written.
  const fs::path file = dir.path() / "taken";
  fs::create_directories(file / "inside");
  std::string error;
  EXPECT_FALSE(DataFile::WriteAtomically(file, "new", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(file / "inside"));
  EXPECT_FALSE(fs::exists(file.string() + ".writing"));
}

TEST(DataFileTest, MoveAsideKeepsTheBytesUnderANewName) {
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "lap.ghost";
  std::string error;
  for (const char* bytes : {"first", "second"}) {
    ASSERT_TRUE(DataFile::WriteAtomically(file, bytes, error));
    auto aside = DataFile::MoveAside(file, error);
    ASSERT_TRUE(aside) << error;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ContentsOf(*aside), bytes);
    EXPECT_NE(aside->filename().string().find("lap.ghost.damaged-"), std::string::npos);
  }
  int kept = 0;
  // The comparison adds 1 for an entry under another name, so two moved files give 2.
  for (const auto& entry : fs::directory_iterator(dir.path())) kept += entry.path().filename() != "lap.ghost";
  EXPECT_EQ(kept, 2) << "a second damaged file does not replace the first";
}

}  // namespace
