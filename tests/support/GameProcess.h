#pragma once
// Runs the game program built beside the tests, the way a player starts it from a shell.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace testing_support {

// The game's exit status with these arguments (output discarded); -1 when it did not exit normally.
inline int RunGame(const std::string& arguments) {
  std::string command = std::string(MOLTARRA_TEST_BINARY) + " " + arguments + " > /dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
