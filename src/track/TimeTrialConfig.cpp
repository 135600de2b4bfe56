/*
 * Carries a time trial from the automatic run-up to the timed run. OnStart puts the racer under
 * the computer driver and makes its vehicle controllable; the first contact with an object tagged
 * FinishLine launches the StartTimeTrial coroutine, which starts the race, prepares the ghost and
 * hands the racer back. The started_ flag lets this happen once per component, which destroys
 * itself at the end.
 */
#include "track/TimeTrialConfig.h"

#include "hud/RaceUI.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/ui/Text.h"
#include "race/RaceManager.h"
#include "race/SoundManager.h"
#include "replay/GhostFile.h"
#include "replay/GhostVehicle.h"
#include "track/Statistics.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"

namespace moltarra {

MOLTARRA_COMPONENT(TimeTrialConfig);

namespace {

void SetCountdownText(const std::string& text) {
  RaceUI* hud = RaceUI::Instance();
  if (hud && hud->countdown) hud->countdown->SetText(text);
}

}  // namespace

void TimeTrialConfig::Describe(engine::Fields&) {}

void TimeTrialConfig::OnStart() {
  if (auto* stats = GetComponent<Statistics>()) stats->AIMode();
  if (RaceUI* hud = RaceUI::Instance()) hud->ShowRaceInfo("Auto Drive...", 5);
  if (auto* car = GetComponent<Car_Controller>()) car->controllable = true;
  if (auto* bike = GetComponent<Motorbike_Controller>()) bike->controllable = true;
}

void TimeTrialConfig::OnTriggerEntered(const engine::TriggerEvent& event) {
  // The line starts the run once; later crossings are laps.
  if (started_ || !event.otherObject().HasTag("FinishLine")) return;
  // Set before the routine starts, because the component lives on through the one-second wait and
  // could enter the line's trigger again.
  started_ = true;
  StartRoutine(StartTimeTrial());
}

// The track's best lap from an earlier run rides beside the player from the line on, and
// the laps of this run are measured against it.
void TimeTrialConfig::RideAgainstKeptLap(RaceManager& race) {
  auto* recorder = GetComponent<GhostVehicle>();
  auto* stats = GetComponent<Statistics>();
  if (!recorder || !stats) return;
  std::optional<GhostFile::Lap> kept = GhostFile::Load(GhostFile::CurrentTrack());
  if (!kept) return;
  // The order matters: the kept samples go into the recorder first, the ghost is created from this
  // object while they are there, and only then is the recorder emptied.
  stats->StartAgainstBestLap(kept->time);
  recorder->vehiclePositionCache = kept->samples;
  recorder->UseCachedValues();
  race.CreateGhostVehicle(object());
  recorder->ClearValues();
}

engine::Coroutine TimeTrialConfig::StartTimeTrial() {
  SetCountdownText("GO!");
  if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound("start", true);
  RaceManager* race = RaceManager::Instance();
  if (race) race->StartRace();
  // The recorder has to exist before RideAgainstKeptLap, which gives up without one.
  if (race && race->enableGhostVehicle && !GetComponent<GhostVehicle>()) {
    object().AddComponent<GhostVehicle>()->record = true;
  }
  if (race && race->enableGhostVehicle) RideAgainstKeptLap(*race);
  if (auto* stats = GetComponent<Statistics>()) stats->PlayerMode();
  co_await engine::Wait(1);
  SetCountdownText("");
  engine::Destroy(this);
}

}  // namespace moltarra
