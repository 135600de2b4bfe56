#pragma once
#include <string>

namespace engine {
class Store;
}

namespace moltarra {

// Where the player's best lap is stored: "BestTime" (the time as the HUD shows it) and
// "BestTimeFloat" (seconds), each followed by the name of the track raced, so that every
// track keeps its own best, also when --track races another track in the same scene. A
// scene whose track is not built from a track file goes by the scene's name.
class BestLapKeys {
 public:
  // The name the keys end in for the race in the active scene.
  static std::string TrackName();
  static std::string Time(const std::string& trackName) { return "BestTime" + trackName; }
  static std::string Seconds(const std::string& trackName) { return "BestTimeFloat" + trackName; }
  // A best lap that earlier builds stored under the scene's name belongs to the scene's own
  // track: it is copied to the track's keys while those are empty. The old keys stay.
  static void CarryOverSceneBest(engine::Store& store, const std::string& sceneName, const std::string& trackName);
};

}  // namespace moltarra
