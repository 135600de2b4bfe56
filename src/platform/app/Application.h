#pragma once
#include <functional>
#include <string>

namespace engine {

class Engine;
struct AppOptions;

// What the game plugs into the program: its first scene and anything it sets up at start.
struct GameHooks {
  std::string firstScene = "Game";
  std::function<void(Engine&, const AppOptions&)> onStart;
};
void SetGameHooks(GameHooks hooks);

// Parses the command line, opens the log, the store and (unless headless) the window,
// then runs the main loop. Returns the process's exit status.
int RunApplication(int argc, char** argv);

}  // namespace engine
