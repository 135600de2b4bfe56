#include "platform/app/AppOptions.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "race/BatchRace.h"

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

}  // namespace

int main(int argc, char** argv) {
  engine::SetGameHooks({"Game", "Splash", StartBatchRace});
  return engine::RunApplication(argc, argv);
}
