/*
 * Picks the name that best-lap keys end in, and copies a best stored under the scene's name to the
 * track's keys.
 */
#include "track/BestLapKeys.h"

#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "track/TrackBuilder.h"

namespace moltarra {

std::string BestLapKeys::TrackName() {
  engine::Engine& engine = engine::Engine::Current();
  for (TrackBuilder* builder : engine.FindComponents<TrackBuilder>()) {
    if (builder->built() && !builder->trackName().empty()) return builder->trackName();
  }
  return engine.activeScene().name();
}

void BestLapKeys::CarryOverSceneBest(engine::Store& store, const std::string& sceneName, const std::string& trackName) {
  // The seconds key alone decides: once the track has one, nothing is overwritten, so repeated
  // calls do no harm.
  if (sceneName == trackName || store.Has(Seconds(trackName))) return;
  if (!store.Has(Seconds(sceneName))) return;
  store.SetFloat(Seconds(trackName), store.GetFloat(Seconds(sceneName)));
  if (store.Has(Time(sceneName))) store.SetString(Time(trackName), store.GetString(Time(sceneName)));
  store.Save();
}

}  // namespace moltarra
