/*
 * Checks which scene a run starts in, with a table of launch options against the expected scene
 * name. A named scene comes first, even without a window; a track file, an autopilot run or a
 * headless run leads to the game scene; what remains gets the splash.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/app/AppOptions.h"
#include "platform/app/Application.h"

namespace {

// A player's start in a window opens with the splash; runs that know where they go, and
// runs without a window, start straight there.
TEST(StartingScene, OnlyAPlayersStartInAWindowOpensWithTheSplash) {
  const engine::GameHooks hooks{"Game", "Splash", {}};
  struct Case {
    const char* what;
    bool headless;
    bool autopilot;
    const char* scene;
    const char* track;
    const char* starts;
  };
  const Case cases[] = {
      {"a window", false, false, "", "", "Splash"},
      {"headless", true, false, "", "", "Game"},
      {"a batch race in a window", false, true, "", "", "Game"},
      {"a headless batch race", true, true, "", "", "Game"},
      {"a named scene", false, false, "TestTrack", "", "TestTrack"},
      {"the splash by name", true, false, "Splash", "", "Splash"},
      {"a track file", false, false, "", "tracks/Fast.json", "Game"},
  };
  for (const Case& c : cases) {
    // Fresh options for each row, so that no setting carries over to the next.
    engine::AppOptions options;
    options.headless = c.headless;
    options.autopilot = c.autopilot;
    options.scene = c.scene;
    options.track = c.track;
    EXPECT_EQ(engine::StartingScene(hooks, options), c.starts) << c.what;
  }
  // Default options are a plain start in a window, the case that opens the splash when there is
  // one.
  engine::AppOptions window;
  EXPECT_EQ(engine::StartingScene({"Game", "", {}}, window), "Game") << "a game without a splash";
}

}  // namespace
