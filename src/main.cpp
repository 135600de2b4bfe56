#include "platform/app/AppOptions.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "race/BatchRace.h"
#include "race/PlayerData.h"
#include "race/SoundManager.h"

namespace {

// A run with the computer at the controls is a batch race: it starts the race by
// itself and prints the result.
void StartBatchRace(engine::Engine& engine, const engine::AppOptions& options) {
  if (!options.autopilot) return;
  engine::SceneObject* director = engine.persistentScene().CreateObject("Batch Race");
  auto* race = director->AddComponent<moltarra::BatchRace>();
  race->reportFile = options.report.string();
  race->races = options.races;
  if (options.seconds) race->timeLimit = static_cast<float>(*options.seconds);
}

// The wallet is read from the store as the game starts, so the first reward or purchase of a
// run adds to the stored balance whichever scene comes first (the title's race or the garage);
// the player's volume holds from the first sound on, not only once the settings were opened.
void StartGame(engine::Engine& engine, const engine::AppOptions& options) {
  moltarra::PlayerData::LoadCurrency();
  moltarra::SoundManager::ApplyStoredVolume();
  StartBatchRace(engine, options);
}

}  // namespace

int main(int argc, char** argv) {
  engine::SetGameHooks({"Game", "Splash", StartGame, "Moltarra", "a motorbike racing game", "moltarra"});
  return engine::RunApplication(argc, argv);
}
