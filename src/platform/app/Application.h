#pragma once
#include <functional>
#include <string>

namespace engine {

class Engine;
struct AppOptions;

// What the game plugs into the program: its first scene and anything it sets up at start.
// A player's start in a window opens with the splash scene (when there is one), which
// leads on to the first scene; a run without a window, a batch race and a run that names
// its scene or track start straight at the first scene (or the one named).
struct GameHooks {
  std::string firstScene = "Game";
  std::string splashScene;
  std::function<void(Engine&, const AppOptions&)> onStart;
  std::string name = "Game";    // the window's title, the log's first and last lines
  std::string summary = "";     // one line about the program for --help, after the name
  std::string folder = "game";  // the data folder's name, the log's and the error lines' prefix
};
void SetGameHooks(GameHooks hooks);
const GameHooks& CurrentGameHooks();
// The scene a run with these options starts in.
std::string StartingScene(const GameHooks& hooks, const AppOptions& options);

// Parses the command line, opens the log, the store and (unless headless) the window,
// then runs the main loop. Returns the process's exit status.
int RunApplication(int argc, char** argv);

}  // namespace engine
