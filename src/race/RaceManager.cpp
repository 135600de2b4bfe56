/*
 * Sets up one race and runs it from the grid to the reward. InitializeRace fits laps and racers to
 * the race type, measures the lap and fills the grid; SpawnRacers then starts the countdown
 * coroutine, which ends in StartRace except in a time trial. KnockoutRacer takes a single racer
 * out, and EndRace closes the race and pays the reward. A respawn is a coroutine of its own that
 * lasts over several frames, and the ghost is a copy of a racer stripped of its own logic. Other
 * code reaches the race's settings and flags through the one shared instance.
 */
#include "race/RaceManager.h"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "ai/OpponentControl.h"
#include "hud/RaceUI.h"
#include "hud/RacerName.h"
#include "hud/RacerPointer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/math/Formats.h"
#include "platform/physics/PhysicsWheel.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Resources.h"
#include "platform/store/Store.h"
#include "platform/time/Random.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"
#include "race/DataLoader.h"
#include "race/PlayerData.h"
#include "race/SoundManager.h"
#include "replay/GhostVehicle.h"
#include "replay/ReplayManager.h"
#include "track/ProgressTracker.h"
#include "track/RankManager.h"
#include "track/Statistics.h"
#include "track/TimeTrialConfig.h"
#include "track/TrackNodes.h"
#include "track/WaypointCircuit.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"

namespace moltarra {

MOLTARRA_COMPONENT(RaceManager);

engine::Ref<RaceManager> RaceManager::instance;

namespace {

// The game's own logic components, as opposed to the engine's renderers, colliders,
// bodies and sources.
bool IsBehaviour(const engine::Component& component) {
  // A component without a registered type counts as game logic, so it is removed from a ghost too.
  const engine::ComponentType* type = component.type();
  return !type || type->side == engine::ComponentSide::Game;
}

// The ghost component stays on a puppet copy: it is what moves it.
bool IsRemovableBehaviour(const engine::Component& component) {
  // A component already marked for destruction is passed over, so the search for a part's
  // behaviour goes on to the next one.
  if (component.destroyRequested() || !IsBehaviour(component)) return false;
  const engine::ComponentType* type = component.type();
  return !(type && type->name == "GhostVehicle");
}

void ShowPanels() {
  // Does nothing in a scene without a HUD, so the race can change state whether or not there are
  // panels to show.
  if (RaceUI* hud = RaceUI::Instance()) hud->HandlePanelActivation();
}

void PlayGameSound(const char* name) {
  if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound(name, true);
}

}  // namespace

void RaceManager::RaceRewards::Describe(engine::Fields& f) {
  f.Add("currency", &RaceRewards::currency)
      .Add("carUnlock", &RaceRewards::carUnlock)
      .Add("trackUnlock", &RaceRewards::trackUnlock);
}

void RaceManager::Describe(engine::Fields& f) {
  f.Add("_raceType", &RaceManager::_raceType)
      .Add("_playerSpawnPosition", &RaceManager::_playerSpawnPosition)
      .Add("_aiSpawnType", &RaceManager::_aiSpawnType)
      .Add("totalLaps", &RaceManager::totalLaps)
      .Add("totalRacers", &RaceManager::totalRacers)
      .Add("playerStartRank", &RaceManager::playerStartRank)
      .Add("countdownFrom", &RaceManager::countdownFrom)
      .Add("raceDistance", &RaceManager::raceDistance)
      .Add("countdownDelay", &RaceManager::countdownDelay)
      .Add("initialCheckpointTime", &RaceManager::initialCheckpointTime)
      .Add("pathContainer", &RaceManager::pathContainer)
      .Add("spawnpointContainer", &RaceManager::spawnpointContainer)
      .Add("checkpointContainer", &RaceManager::checkpointContainer)
      .Add("startPoint", &RaceManager::startPoint)
      .Add("playerCar", &RaceManager::playerCar)
      .Add("playerPointer", &RaceManager::playerPointer)
      .Add("opponentPointer", &RaceManager::opponentPointer)
      .Add("racerName", &RaceManager::racerName)
      .Add("activeGhostCar", &RaceManager::activeGhostCar)
      .Add("opponentCars", &RaceManager::opponentCars)
      .Add("spawnpoints", &RaceManager::spawnpoints)
      .Add("raceRewards", &RaceManager::raceRewards)
      .Add("opponentNamesList", &RaceManager::opponentNamesList)
      .Add("playerName", &RaceManager::playerName)
      .Add("continueAfterFinish", &RaceManager::continueAfterFinish)
      .Add("showRacerNames", &RaceManager::showRacerNames)
      .Add("showRacerPointers", &RaceManager::showRacerPointers)
      .Add("showRaceInfoMessages", &RaceManager::showRaceInfoMessages)
      .Add("forceWrongwayRespawn", &RaceManager::forceWrongwayRespawn)
      .Add("raceStarted", &RaceManager::raceStarted)
      .Add("raceCompleted", &RaceManager::raceCompleted)
      .Add("racePaused", &RaceManager::racePaused)
      .Add("raceKO", &RaceManager::raceKO)
      .Add("loadRacePreferences", &RaceManager::loadRacePreferences)
      .Add("allowDuplicateRacers", &RaceManager::allowDuplicateRacers)
      .Add("enableGhostVehicle", &RaceManager::enableGhostVehicle)
      .Add("enableReplay", &RaceManager::enableReplay)
      .Add("viewingReplay", &RaceManager::viewingReplay)
      .Op("StartGame", &RaceManager::StartGame)
      .Op("InitializeRace", &RaceManager::InitializeRace)
      .Op("ConfigureNodes", &RaceManager::ConfigureNodes)
      .Op("SpawnRacers", &RaceManager::SpawnRacers)
      .Op("SetRacerPreferences", &RaceManager::SetRacerPreferences)
      .Op("LoadRacerNames", &RaceManager::LoadRacerNames)
      .Op("PauseRace", &RaceManager::PauseRace)
      .Op("StartRace", &RaceManager::StartRace);
}

// ---- life of the component ---------------------------------------------------------

void RaceManager::OnCreate() {
  // Set before the preferences are loaded: LoadRacePreferences finds the race through Instance()
  // and gives up with an error if there is none.
  instance = this;
  if (!loadRacePreferences) return;
  if (DataLoader* loader = engine::FindComponent<DataLoader>()) loader->LoadRacePreferences();
}

void RaceManager::OnDestroy() {
  // Another manager may have taken over the instance by now; only the current holder may clear it.
  if (instance.Get() == this) instance.Reset();
}

void RaceManager::OnFrame() {
  // Once the race is completed, Escape no longer pauses it.
  if (raceCompleted || !engine::Input::Current().GetKeyDown(engine::Key::Escape)) return;
  // Before the race is set up (the title of "Game": no player's racer yet) there is nothing to
  // pause: a pause taken there would stop the title and be left over for the race to come.
  if (engine::FindWithTag("Player")) PauseRace();
}

// ---- set-up ------------------------------------------------------------------------

void RaceManager::StartGame() { InitializeRace(); }

// The order matters: the counts are made valid first, then bent to the race type, and only then
// used to fill the grid. SpawnRacers may lower totalRacers again to fit the slots.
void RaceManager::InitializeRace() {
  KeepAtLeastOne(totalLaps, "totalLaps");
  KeepAtLeastOne(totalRacers, "totalRacers");
  switch (_raceType) {
    case RaceType::Checkpoints:
      // A checkpoint race is a single lap, whatever the scene or the garage asked for.
      totalLaps = 1;
      break;
    case RaceType::TimeTrial:
      // A time trial has the player alone on the track and records no replay, so StartRace skips
      // the recorder.
      enableReplay = false;
      totalRacers = 1;
      break;
    case RaceType::LapKnockout:
      // A knockout needs somebody to knock out, so a lone racer gets one opponent. Four racers
      // give three laps.
      if (totalRacers <= 1) totalRacers = 2;
      totalLaps = totalRacers - 1;
      break;
    default:
      break;
  }
  ConfigureNodes();
  SpawnRacers();
  // The grid may hold fewer racers than were asked for: a knockout race runs one lap
  // fewer than the racers who are actually there.
  if (_raceType == RaceType::LapKnockout) totalLaps = std::max(1, racersPlaced_ - 1);
}

void RaceManager::KeepAtLeastOne(int& value, const char* name) {
  if (value >= 1) return;
  spdlog::error("The race manager's {} is {}; the race runs with 1", name, value);
  value = 1;
}

void RaceManager::ConfigureNodes() {
  if (!pathContainer) {
    spdlog::error("The race manager has no pathContainer: the lap cannot be measured");
    return;
  }
  // Only active nodes count, so switching a path node off in the scene changes the measured
  // polygon.
  auto nodes = ActiveNodesBelow(pathContainer->node());
  if (nodes.empty()) return;
  float closedPath = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    // The remainder wraps the last node round to the first, which closes the loop. With a single
    // node the next one is the node itself, and the length stays 0.
    glm::vec3 next = nodes[(i + 1) % nodes.size()]->position();
    nodes[i]->LookAt(next);
    closedPath += glm::distance(nodes[i]->position(), next);
  }
  // The lap is added to whatever raceDistance already holds, so a second call would add it again.
  raceDistance += LapLength(closedPath);
}

float RaceManager::LapLength(float closedPath) const {
  // Progress is counted along the route, so the lap is the route's whole length; the
  // path nodes' closed polygon, shorter in every bend, would let a racer's share of the
  // race reach its cap (and the positions freeze) before the finish line.
  if (WaypointCircuit* route = engine::FindComponent<WaypointCircuit>()) {
    // A route of zero length is treated like a missing one, and the polygon's length is used
    // instead.
    if (float length = route->Length(); length > 0) return length;
  }
  return closedPath;
}

// Places the racers slot by slot, the player in the slot of its start rank and opponents in the
// others. The ranking is refreshed and the racers are named only once the copies exist, because
// both work on the racers in the scene.
void RaceManager::SpawnRacers() {
  if (!playerCar) {
    spdlog::error("Please add a player vehicle!");
    // A stored choice naming no vehicle would leave the player before an empty grid.
    if (RaceUI* hud = RaceUI::Instance()) hud->NoVehicleToRace();
    return;
  }
  // The slots are rebuilt from the container's active nodes, and a list set beforehand is dropped.
  // Their order below the container is the grid order.
  spawnpoints.clear();
  if (spawnpointContainer) {
    for (engine::Node* slot : ActiveNodesBelow(spawnpointContainer->node())) spawnpoints.emplace_back(&slot->object());
  }
  if (spawnpoints.empty()) spdlog::error("The race has no grid slots: no racer can be placed");
  // Twelve racers on eight slots become eight. The start rank is fitted afterwards because it is
  // limited by this new count, not by the one asked for.
  totalRacers = SetValue(totalRacers, static_cast<int>(spawnpoints.size()));
  playerStartRank = SetValue(playerStartRank, totalRacers);
  if (_playerSpawnPosition == PlayerSpawnPosition::Randomized) {
    // The last slot is never drawn.
    playerStartRank = engine::Random::Current().Range(1, totalRacers);
  }
  // With three templates for seven opponents the pool would run dry, so templates are drawn at
  // random and stay in the pool to be drawn again.
  if (static_cast<int>(opponentCars.size()) < totalRacers - 1) {
    allowDuplicateRacers = true;
    _aiSpawnType = AISpawnType::Randomized;
  }

  // SpawnCopy counts up from here, and InitializeRace reads the result to set the laps of a
  // knockout race.
  racersPlaced_ = 0;
  // Ranks start at 1 and slots at 0, so rank 1 takes slot 0.
  int playerSlot = playerStartRank - 1;
  // A racer count of 0 is raised to 1 even without a slot to hold that racer.
  int slots = std::min(totalRacers, static_cast<int>(spawnpoints.size()));
  for (int i = 0; i < slots; ++i) {
    engine::SceneObject* slot = spawnpoints[static_cast<size_t>(i)].Get();
    if (!slot) continue;
    if (i != playerSlot) {
      // TakeOpponentTemplate indexes into the pool and must not be called when it is empty. The
      // slot stays free, and the loop goes on because the player's slot may still be to come.
      if (opponentCars.empty()) continue;
      if (engine::SceneObject* opponent = TakeOpponentTemplate()) SpawnCopy(*opponent, slot->node());
      continue;
    }
    // The player's slot is the default place; a time trial moves it to the startPoint if the scene
    // has one.
    engine::SceneObject* place = slot;
    if (_raceType == RaceType::TimeTrial) {
      if (startPoint) {
        place = startPoint.Get();
      } else {
        spdlog::error("The race manager has no startPoint for the time trial; the player starts on the grid");
      }
    }
    engine::SceneObject* player = SpawnCopy(*playerCar, place->node());
    if (_raceType == RaceType::TimeTrial && player) player->AddComponent<TimeTrialConfig>();
  }

  if (RankManager* ranking = RankManager::Instance()) ranking->RefreshRacerCount();
  StartRoutine(Countdown(countdownDelay));
  SetRacerPreferences();
}

// Picks the template for the next opponent. Order takes the front entry and removes it, so the
// slots receive the templates in list order even when duplicates are allowed. A random pick stays
// in the pool only if duplicates are allowed. The pool must not be empty.
engine::SceneObject* RaceManager::TakeOpponentTemplate() {
  size_t index = 0;
  if (_aiSpawnType == AISpawnType::Randomized) {
    index = static_cast<size_t>(engine::Random::Current().Range(0, static_cast<int>(opponentCars.size())));
  }
  // Fetched before the erase below, which shifts the later entries down and would leave the index
  // on a different one.
  engine::SceneObject* chosen = opponentCars[index].Get();
  if (_aiSpawnType == AISpawnType::Order || !allowDuplicateRacers) {
    opponentCars.erase(opponentCars.begin() + static_cast<std::ptrdiff_t>(index));
  }
  // An empty entry has been taken out of the pool like any other, when the pool gives up its
  // entries, and costs one opponent.
  if (!chosen) spdlog::error("An entry of the race manager's opponentCars is empty; its grid slot stays free");
  return chosen;
}

engine::SceneObject* RaceManager::SpawnCopy(engine::SceneObject& original, const engine::Node& place) {
  // Only real placements come through here, so slots that stay free do not count towards a
  // knockout's laps.
  ++racersPlaced_;
  return engine::Instantiate(original, place.position(), place.rotation());
}

void RaceManager::SetRacerPreferences() {
  // The name file is read only when the scene brings no names of its own.
  if (opponentNamesList.empty()) LoadRacerNames();
  // The stored name is looked up here as well, so it applies even when loadRacePreferences is off.
  if (std::optional<std::string> name = DataLoader::StoredPlayerName()) playerName = *name;
  for (Statistics* racer : engine::FindComponents<Statistics>()) {
    engine::SceneObject& root = racer->object();
    if (!root.HasTag("Player")) {
      if (opponentNamesList.empty()) {
        spdlog::error("The name pool has no names left for \"{}\"", root.name());
      } else {
        // Each name drawn leaves the pool, so an entry is used once; when the pool runs out, the
        // remaining opponents keep the names of their objects.
        int pick = engine::Random::Current().Range(0, static_cast<int>(opponentNamesList.size()));
        root.SetName(opponentNamesList[static_cast<size_t>(pick)]);
        opponentNamesList.erase(opponentNamesList.begin() + pick);
      }
      if (showRacerNames) SpawnMarker(racerName, root);
      if (showRacerPointers) SpawnMarker(opponentPointer, root);
    } else {
      root.SetName(playerName);
      if (showRacerPointers) SpawnMarker(playerPointer, root);
    }
  }
}

void RaceManager::SpawnMarker(const engine::Ref<engine::SceneObject>& marker, engine::SceneObject& racer) {
  engine::SceneObject* original = marker.Get();
  // A marker not set in the scene simply means that racers go without it.
  if (!original) return;
  engine::SceneObject* copy = engine::Instantiate(*original);
  // The copy may carry a name tag, a pointer or both; each one found is tied to this racer.
  if (auto* name = copy->GetComponent<RacerName>()) name->target = &racer;
  if (auto* pointer = copy->GetComponent<RacerPointer>()) pointer->target = &racer;
}

void RaceManager::LoadRacerNames() {
  auto text = engine::Resources::LoadText("RacerNames");
  if (!text) {
    spdlog::error(
        "Names not found! Please add a .txt file named 'RacerNames' with a list of names to /Resources folder.");
    return;
  }
  opponentNames = std::move(text);
  nameReader = std::make_shared<std::istringstream>(*opponentNames);
  std::string line;
  size_t lineNumber = 0;
  while (std::getline(*nameReader, line)) {
    ++lineNumber;
    // getline removes only the line feed, so a file with Windows line ends would leave a carriage
    // return at the end of each name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Entries already in the list stand for the first lines of the file: with three names present,
    // reading adds from line four on.
    if (opponentNamesList.size() < lineNumber) opponentNamesList.push_back(line);
  }
}

// ---- countdown, pause, start ---------------------------------------------------------

engine::Coroutine RaceManager::Countdown(float delay) {
  // A time trial has no countdown, so StartRace is not called from here for it.
  if (_raceType == RaceType::TimeTrial) co_return;
  co_await engine::Wait(delay);
  // One above the number to show first, because a tick lowers the counter before showing it. With
  // countdownFrom at 3 it starts at 4 and shows 3, 2 and 1; the tick to 0 shows nothing, and the
  // next frame starts the race.
  currentCountdownTime_ = countdownFrom + 1;
  startCountdown_ = true;
  while (startCountdown_) {
    countdownTimer_ -= engine::Time::Current().frameTime();
    if (currentCountdownTime_ < 1) {
      // Cleared before the wait below, so the loop ends once the start text has been taken away.
      startCountdown_ = false;
      SetCountdownText("G0!");
      PlayGameSound("start");
      StartRace();
      co_await engine::Wait(1);
      SetCountdownText("");
    } else if (countdownTimer_ < 0.01f) {
      // The timer counts down the seconds between ticks; anything under a hundredth counts as
      // elapsed, and it is set back to a full second.
      currentCountdownTime_ -= 1;
      countdownTimer_ = 1;
      if (currentCountdownTime_ > 0) {
        SetCountdownText(std::to_string(currentCountdownTime_));
        PlayGameSound("countdown");
      }
    }
    co_await engine::NextFrame();
  }
}

void RaceManager::SetCountdownText(std::string text) {
  RaceUI* hud = RaceUI::Instance();
  if (hud && hud->countdown) hud->countdown->SetText(text);
}

void RaceManager::PauseRace() {
  racePaused = !racePaused;
  ShowPanels();
  // Resuming sets the scale to 1, so any other time scale in force before the pause is not
  // restored.
  engine::Time::Current().SetTimeScale(racePaused ? 0.0f : 1.0f);
}

// Hands the controls to the racers, cars and bikes alike. It looks them up in the scene at this
// moment, so a racer spawned later is not released by this call.
void RaceManager::StartRace() {
  for (Statistics* racer : engine::FindComponents<Statistics>()) {
    if (auto* car = racer->GetComponent<Car_Controller>()) car->controllable = true;
    if (auto* bike = racer->GetComponent<Motorbike_Controller>()) bike->controllable = true;
  }
  raceStarted = true;
  if (enableReplay) {
    if (auto* replay = GetComponent<ReplayManager>()) {
      // The recorder is given its racers before recording is switched on.
      replay->AddRacers(engine::FindComponents<Statistics>());
      replay->record = true;
    }
  }
}

// ---- end, knockout -----------------------------------------------------------------

std::string_view RaceManager::RaceTypeName(RaceType type) { return engine::EnumName(type); }

void RaceManager::EndRace(int rank) {
  // From here on OnFrame ignores Escape, so a finished race cannot be paused by key.
  raceCompleted = true;
  spdlog::info("You finished {} in {} race", rank, RaceTypeName(_raceType));
  ShowPanels();
  if (auto* replay = GetComponent<ReplayManager>()) replay->record = false;
  if (engine::SceneObject* minimap = engine::Find("Minimap_Camera")) minimap->SetActive(false);
  for (RacerName* tag : engine::FindComponents<RacerName>(true)) engine::Destroy(&tag->object());
  // Rank 1 takes the first reward. With three rewards, a racer in fourth place gets nothing, and
  // the reward text is left alone.
  if (rank >= 1 && rank <= static_cast<int>(raceRewards.size())) PayReward(raceRewards[static_cast<size_t>(rank - 1)]);
}

void RaceManager::PayReward(const RaceRewards& reward) {
  spdlog::info("Race Rewards - Currency : {} Car Unlock : {} Track Unlock : {}", reward.currency, reward.carUnlock,
               reward.trackUnlock);
  // The currency is saved by the wallet itself; the unlocks are stored as 1 under their own names,
  // as PlayerData::Unlock does, and an empty name unlocks nothing.
  PlayerData::AddCurrency(reward.currency);
  if (engine::Store* store = engine::Store::Current()) {
    if (!reward.carUnlock.empty()) store->SetInt(reward.carUnlock, 1);
    if (!reward.trackUnlock.empty()) store->SetInt(reward.trackUnlock, 1);
  }
  if (RaceUI* hud = RaceUI::Instance()) {
    hud->SetRewardText(engine::math::FormatN0(reward.currency), reward.carUnlock, reward.trackUnlock);
  }
}

void RaceManager::KnockoutRacer(engine::SceneObject& racer) {
  Statistics* stats = racer.GetComponent<Statistics>();
  // Set before the ranking is refreshed below. Respawn reads it too, to keep this racer from
  // becoming solid again.
  if (stats) stats->knockedOut = true;
  if (racer.HasTag("Player")) {
    raceKO = true;
    if (stats) stats->AIMode();
    ShowPanels();
  }
  RaceUI* hud = RaceUI::Instance();
  // The message is built before the rename below, so it shows the plain name without the added
  // mark.
  if (showRaceInfoMessages && hud) hud->ShowRaceInfo(racer.name() + " has been knocked out", 2);
  if (RankManager* ranking = RankManager::Instance()) ranking->RefreshRacerCount();
  ChangeLayer(racer.node(), "IgnoreCollision");
  racer.SetName(racer.name() + "(K.O)");
  // Out of the race, the racer cruises on at a gentle pace that needs no slowing for the
  // bends; a bike is held to it as a car is, or it would take every bend flat out and fall.
  if (auto* car = racer.GetComponent<Car_Controller>()) car->topSpeed = kKnockedOutTopSpeed;
  if (auto* bike = racer.GetComponent<Motorbike_Controller>()) bike->topSpeed = kKnockedOutTopSpeed;
  if (auto* driver = racer.GetComponent<OpponentControl>()) driver->cautionSpeed = 1;
}

// ---- respawn -----------------------------------------------------------------------

namespace {

constexpr float kRespawnClearance = 3.0f;  // metres from any other racer before a respawned one is solid
// Seconds between two looks at whether the racer is clear.
constexpr float kRespawnClearanceCheck = 0.25f;

bool AnotherRacerWithin(const engine::SceneObject& racer, float distance) {
  for (Statistics* other : engine::FindComponents<Statistics>()) {
    // The racer itself is left out, or it would always be in its own way. A distance of exactly
    // the limit counts as clear.
    if (&other->object() != &racer && glm::distance(other->node().position(), racer.node().position()) < distance)
      return true;
  }
  return false;
}

}  // namespace

void RaceManager::RespawnRacer(engine::SceneObject& racer, engine::SceneObject& node, float ignoreCollisionTime) {
  // Returns without waiting for the respawn to finish; the rest runs over the coming frames.
  StartRoutine(Respawn(&racer, &node, ignoreCollisionTime));
}

// Holds references that can turn empty, not plain pointers, because the racer may be destroyed
// during the waits. It is therefore tested again after each one before use.
engine::Coroutine RaceManager::Respawn(engine::Ref<engine::SceneObject> racer, engine::Ref<engine::SceneObject> node,
                                       float ignoreCollisionTime) {
  if (!racer || !node) co_return;
  if (auto* statistics = racer->GetComponent<Statistics>()) statistics->CountRespawn();
  // The pose is set directly and leaves the body's motion alone, so without this the racer would
  // go on at its old speed and spin from the new place.
  if (auto* body = racer->GetComponent<engine::RigidBody>()) {
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
  }
  engine::Node& place = node->node();
  // Put down two units above the node, facing the way the node faces.
  racer->node().SetWorldPose(place.position() + glm::vec3(0, 2, 0), place.rotation());
  ChangeLayer(racer->node(), "IgnoreCollision");
  // The shortest time the racer stays a ghost; the check that follows can only make it longer.
  co_await engine::Wait(ignoreCollisionTime);
  // Two racers put back at the same node ride off from the same spot; solid again inside
  // each other they lock together and are stuck again. A racer stays a ghost until it is clear.
  while (racer && AnotherRacerWithin(*racer, kRespawnClearance)) co_await engine::Wait(kRespawnClearanceCheck);
  // A knocked-out racer stays out of the others' way for good.
  Statistics* statistics = racer ? racer->GetComponent<Statistics>() : nullptr;
  // Runs only when the racer still exists, and leaves one that was knocked out, even during the
  // wait, on the layer that avoids collisions.
  if (racer && !(statistics && statistics->knockedOut)) ChangeLayer(racer->node(), "Default");
}

// ---- ghost copy --------------------------------------------------------------------

void RaceManager::CreateGhostVehicle(engine::SceneObject& racer) {
  // There is one ghost at a time: the old one goes before its replacement is made.
  if (activeGhostCar) engine::Destroy(activeGhostCar.Get());
  engine::SceneObject* ghost = engine::Instantiate(racer, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
  ghost->SetName("Ghost");
  // The copy inherits the racer's tag; without this, a search for the player by tag could find the
  // ghost.
  ghost->SetTag("Untagged");
  activeGhostCar = ghost;
  // The copy rides the recording the lap hand-off chose, sharing its samples.
  auto* recorder = racer.GetComponent<GhostVehicle>();
  auto* rider = ghost->GetComponent<GhostVehicle>();
  if (recorder && rider) rider->RideFrom(*recorder);
  ChangeLayer(ghost->node(), "IgnoreCollision");
  ChangeMaterial(ghost->node(), "GhostMaterial");
  DisableRacerComponents(*ghost);
}

// Turns a copy into a puppet: the body stops obeying physics, the game logic goes except for
// GhostVehicle, and wheels, sound and cameras are shut off part by part.
void RaceManager::DisableRacerComponents(engine::SceneObject& racer) {
  if (auto* body = racer.GetComponent<engine::RigidBody>()) {
    // A puppet is moved only by setting its pose.
    body->SetUseGravity(false);
    body->SetKinematic(true);
  }
  for (const auto& component : racer.components()) {
    if (IsRemovableBehaviour(*component)) engine::Destroy(component.get());
  }
  for (engine::Node* node : ActiveNodesOf(racer.node())) {
    engine::SceneObject& part = node->object();
    for (const auto& component : part.components()) {
      if (!IsRemovableBehaviour(*component)) continue;
      engine::Destroy(component.get());
      // At most one behaviour is taken from each part in this pass, the first that may be removed;
      // the loop above takes all of them from the root.
      break;
    }
    if (auto* wheel = part.GetComponent<engine::PhysicsWheel>()) wheel->SetEnabled(false);
    if (auto* source = part.GetComponent<engine::AudioSource>()) engine::Destroy(source);
    // The whole part goes, not just its camera, along with anything else it carries.
    if (part.GetComponent<engine::Camera>()) engine::Destroy(&part);
  }
}

// ---- helpers on a racer's hierarchy ------------------------------------------------

void RaceManager::ChangeLayer(engine::Node& racer, std::string_view LayerName) {
  int layer = engine::Layers::Index(LayerName);
  // An unknown layer name leaves the racer as it was, with one error and no descent into the
  // children.
  if (layer < 0) {
    spdlog::error("No physics layer named \"{}\"", LayerName);
    return;
  }
  // Works down through the whole hierarchy. The object passed in keeps its own layer; only what
  // hangs below it changes.
  for (engine::Node* child : racer.children()) {
    child->object().SetLayer(layer);
    ChangeLayer(*child, LayerName);
  }
}

void RaceManager::ChangeMaterial(engine::Node& racer, std::string_view MaterialName) {
  auto material = engine::Material::Load("Material/" + std::string(MaterialName));
  for (engine::Node* node : ActiveNodesOf(racer)) {
    auto* renderer = node->object().GetComponent<engine::Renderer>();
    if (!renderer) continue;
    if (renderer->materialCount() == 1) {
      renderer->SetMaterial(material);
    } else {
      // Each slot of a renderer with several materials gets the same one: three slots take a list
      // of three entries, so no part of the ghost keeps its old look.
      renderer->SetMaterials(
          std::vector<engine::MaterialPtr>(static_cast<size_t>(renderer->materialCount()), material));
    }
  }
}

// ---- numbers -----------------------------------------------------------------------

std::string RaceManager::FormatTime(float time) {
  std::string text;
  FormatTimeInto(text, time);
  return text;
}

// Writes minutes, seconds and hundredths into the caller's string, replacing its contents. Digits
// are cut off, not rounded: 83.456 gives 1 minute, 83 % 60 = 23 seconds and 8345 % 100 = 45
// hundredths, shown as 01:23:45.
void RaceManager::FormatTimeInto(std::string& text, float time) {
  // A clock that ran out below zero, or a broken value, reads as zero rather than as a
  // jumble of minus signs; a longer time than the largest shown reads as that one, so
  // every conversion below stays within an int.
  if (!(time > 0)) time = 0;
  if (time > kLargestShownTime) time = kLargestShownTime;
  int minutes = static_cast<int>(std::floor(time / 60.0f));
  int seconds = static_cast<int>(time) % 60;
  int hundredths = static_cast<int>(time * 100.0f) % 100;
  text.clear();
  engine::math::AppendZeroPadded(text, minutes, 2);
  const char rest[6] = {':', static_cast<char>('0' + seconds / 10),    static_cast<char>('0' + seconds % 10),
                        ':', static_cast<char>('0' + hundredths / 10), static_cast<char>('0' + hundredths % 10)};
  text.append(rest, sizeof rest);
}

// Caps val at otherVal and raises 0 to 1. The cap is tested first: 12 against 8 gives 8, 0 against
// 8 gives 1, and 5 against 0 gives 0. A negative val within the cap is returned unchanged.
int RaceManager::SetValue(int val, int otherVal) {
  if (val > otherVal) return otherVal;
  if (val == 0) return 1;
  return val;
}

}  // namespace moltarra
