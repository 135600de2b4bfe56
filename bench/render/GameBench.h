#pragma once
#include <string>

// The real thing: the game program itself in a window, racing with the computer at the
// controls, and its idle title screen and start-up. Prints the figures it measured.
struct GameBenchOptions {
  std::string scene;      // empty: "Game" when it exists, else the test track
  std::string quality;    // empty: every setting in turn
  double seconds = 20.0;  // of racing per run
};
void RunGameBenchmarks(const GameBenchOptions& options);
