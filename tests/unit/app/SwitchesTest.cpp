/*
 * Runs the built game as a separate process and checks how it takes its command-line switches.
 * RunGame hands the arguments to the shell and returns the exit status with the text of the error
 * output, and the tests judge by these two. A bad value must end the run with one short line, a
 * good one must let it finish with status 0. Each test has its own temporary folder for the game's
 * data and the error text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/EngineFixture.h"

namespace {

struct Outcome {
  // Also -1 when the command did not exit normally.
  int status = -1;
  std::string errors;  // what the game wrote to its error output
};

// The timeout command ends a hanging game after 60 s and then exits with 124. The shell splits the
// arguments, so the caller quotes where needed, as in '' for an empty value. Each run overwrites
// stderr.txt in the folder.
Outcome RunGame(const std::string& arguments, const std::filesystem::path& dir) {
  auto errors = dir / "stderr.txt";
  std::string command = "timeout 60 " + std::string(MOLTARRA_TEST_BINARY) + " --headless " + arguments +
                        " > /dev/null 2> " + errors.string();
  int status = std::system(command.c_str());
  std::ifstream in(errors);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

TEST(Switches, EachBadValueGetsOneLineAndANonZeroExit) {
  testing_support::TempDir dir;
  std::string data = " --data-dir " + dir.path().string();
  struct Case {
    std::string arguments;
    const char* expected;
  };
  // The seed rows test the edges of an unsigned 64-bit number: 18446744073709551615 is 2^64 - 1,
  // and one more must be refused. The row with an empty --data-dir leaves out the usual folder,
  // since that switch is itself being tested.
  const Case cases[] = {
      {"--seconds nan" + data, "--seconds: needs a number of seconds above 0, not \"nan\""},
      {"--seconds -5" + data, "--seconds: needs a number of seconds above 0"},
      {"--seconds inf" + data, "--seconds: needs a number of seconds above 0"},
      {"--frame-time nan" + data, "--frame-time: needs a number of seconds above 0"},
      {"--frame-time 0" + data, "--frame-time: needs a number of seconds above 0, not \"0\""},
      {"--frames -3" + data, "--frames: needs a whole number of 1 or more, not \"-3\""},
      {"--frames 2.5" + data, "--frames: needs a whole number of 1 or more"},
      {"--seed -1" + data, "--seed: needs a whole number from 0 to 18446744073709551615, not \"-1\""},
      {"--seed 18446744073709551616" + data, "--seed: needs a whole number"},
      {"--seed ''" + data, "--seed: needs a whole number"},
      {"--seed 12abc" + data, "--seed: needs a whole number"},
      {"--data-dir ''", "--data-dir: needs a value, not an empty text"},
      {"--script " + dir.path().string() + data, "is a folder, not a file"},
      {"--script " + (dir.path() / "absent.txt").string() + data, "no file"},
      {"--at -1 --screenshot x.png" + data, "--at: needs a number of seconds, 0 or more"},
      {"--at 5" + data, "--at requires --screenshot"},
      {"--report ''" + data, "--report: needs a value"},
      {"--no-such-switch" + data, "--no-such-switch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome outcome = RunGame(c.arguments, dir.path());
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.status, 124) << "the run did not end by itself";
    EXPECT_NE(outcome.errors.find(c.expected), std::string::npos) << outcome.errors;
    // One newline means one message, with no second complaint after it.
    EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
    EXPECT_LT(outcome.errors.size(), 200u) << outcome.errors;
  }
}

TEST(Switches, GoodValuesStillRun) {
  testing_support::TempDir dir;
  // The largest seed allowed, and a limit of three frames so that the run ends by itself.
  Outcome outcome =
      RunGame("--seed 18446744073709551615 --frames 3 --frame-time 0.02 --data-dir " + dir.path().string(), dir.path());
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
}

}  // namespace
