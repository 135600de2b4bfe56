#pragma once
// One race from the grid to the end with the computer driving every racer, the player's
// vehicle included, in the engine of the caller (headless, constant frame time). The
// settings go through the store as the garage leaves them; the race starts as the
// title's start button starts it. Used by the whole-race tests and the race benchmarks.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/app/AppOptions.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/resources/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/time/Random.h"
#include "race/DataLoader.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
#include "track/RankManager.h"
#include "track/Statistics.h"

namespace testing_support {

struct WholeRaceSettings {
  std::string scene = "Game";
  std::filesystem::path track;  // empty: the scene's own track
  moltarra::RaceManager::RaceType type = moltarra::RaceManager::RaceType::Circuit;
  int laps = 3;
  int opponents = 5;
  double timeLimit = 900;  // seconds of game time from the start of the race
  float frameTime = 1.0f / 60.0f;
  uint64_t seed = 0;  // the random generator's seed for this race; 0 leaves the engine's as it is
  // Designer values of the race scene to change before the start, if any.
  std::function<void(moltarra::RaceManager&)> adjust;
};

// One racer as the race left it.
struct RacerOutcome {
  std::string name;
  bool player = false;
  bool finished = false;
  bool knockedOut = false;
  int lap = 0;
  int rank = 0;
  int respawns = 0;
  int timeCheckpoints = 0;
  float raceTime = 0;            // seconds from the start to the finish (or to the knockout)
  float speedRecord = 0;         // summed trap speeds, mph
  float firstCheckpointAt = -1;  // race time when it passed its first time checkpoint
  int order = 0;                 // 1 for the first racer to finish or leave, then 2, ...
  double endedAt = 0;            // game seconds after the start when the racer finished or left
};

struct WholeRaceOutcome {
  bool started = false;
  bool allDone = false;              // every racer finished or was knocked out
  double raceSeconds = 0;            // game time from the start to the last racer's end
  long long frames = 0;              // frames run from the start
  double wallSeconds = 0;            // wall-clock time of those frames
  std::vector<RacerOutcome> racers;  // in the order they finished or left the race
  // Knockouts as they came: the racer's name and how many racers were left before it.
  std::vector<std::pair<std::string, int>> knockouts;

  const RacerOutcome* Player() const {
    for (const auto& racer : racers) {
      if (racer.player) return &racer;
    }
    return nullptr;
  }
};

inline void StoreRaceSettings(engine::Store& store, const WholeRaceSettings& settings) {
  store.SetString("RaceType", std::string(moltarra::RaceManager::RaceTypeName(settings.type)));
  store.SetInt("Laps", settings.laps);
  store.SetInt("Opponents", settings.opponents);
  store.Save();
}

// Loads the race scene, starts the race and runs frames until every racer has finished
// or left the race, or the time limit has passed.
inline WholeRaceOutcome RunWholeRace(engine::Engine& engine, const WholeRaceSettings& settings) {
  WholeRaceOutcome outcome;
  if (engine::Store* store = engine::Store::Current()) StoreRaceSettings(*store, settings);
  engine::AppOptions::Current().track = settings.track;
  if (settings.seed != 0) engine::Random::Current().Seed(settings.seed);
  engine::SceneManager::LoadScene(settings.scene);
  engine.Tick(settings.frameTime);
  engine.Tick(settings.frameTime);
  moltarra::RaceManager* race = moltarra::RaceManager::Instance();
  if (!race) return outcome;
  // A race scene that does not load the stored settings by itself is given them as the
  // garage's scenes are.
  if (!race->loadRacePreferences) {
    if (auto* loader = engine::FindComponent<moltarra::DataLoader>()) loader->LoadRacePreferences();
  }
  // What the title's start button does: the shell runs the race, the race manager sets it up.
  if (settings.adjust) settings.adjust(*race);
  moltarra::MainManager::Instance()->bRunning = true;
  // A track scene from the garage has started its race by itself.
  if (race->racersPlaced() == 0) race->StartGame();
  std::vector<engine::Ref<moltarra::Statistics>> racers;
  for (moltarra::Statistics* racer : engine::FindComponents<moltarra::Statistics>()) {
    racers.emplace_back(racer);
    if (racer->isPlayer()) racer->AIMode();
  }
  double limit = settings.timeLimit + race->countdownDelay + race->countdownFrom + 2;
  double begin = engine.time().time();
  while (!race->raceStarted && engine.time().time() - begin < limit) engine.Tick(settings.frameTime);
  outcome.started = race->raceStarted;
  double start = engine.time().time();
  auto wallStart = std::chrono::steady_clock::now();

  // A respawn moves the racer's parts to "IgnoreCollision" for a while (so does a knockout).
  const int ignoreLayer = engine::Layers::Index("IgnoreCollision");
  auto ghosting = [ignoreLayer](const moltarra::Statistics& racer) {
    const auto& parts = racer.node().children();
    return !parts.empty() && parts.front()->object().layer() == ignoreLayer;
  };
  std::map<const moltarra::Statistics*, int> respawns;
  std::map<const moltarra::Statistics*, bool> wasGhosting;
  std::map<const moltarra::Statistics*, RacerOutcome> ended;
  std::map<const moltarra::Statistics*, float> firstCheckpoint;
  auto note = [&](moltarra::Statistics& racer) {
    RacerOutcome r;
    r.name = racer.object().name();
    r.player = racer.isPlayer();
    r.finished = racer.finishedRace;
    r.knockedOut = racer.knockedOut;
    r.lap = racer.lap;
    r.rank = racer.rank;
    r.respawns = respawns[&racer];
    r.timeCheckpoints = racer.checkpoint;
    r.raceTime = racer.totalTimeCounter();
    r.speedRecord = racer.speedRecord;
    r.endedAt = engine.time().time() - start;
    return r;
  };
  while (outcome.started && engine.time().time() - start < settings.timeLimit) {
    engine.Tick(settings.frameTime);
    ++outcome.frames;
    int left = moltarra::RankManager::Instance() ? moltarra::RankManager::Instance()->currentRacers : 0;
    bool all = true;
    for (auto& ref : racers) {
      moltarra::Statistics* racer = ref.Get();
      if (!racer) continue;
      bool ghost = ghosting(*racer);
      if (ghost && !wasGhosting[racer] && !racer->knockedOut) ++respawns[racer];
      wasGhosting[racer] = ghost;
      if (racer->checkpoint > 0 && !firstCheckpoint.count(racer)) firstCheckpoint[racer] = racer->totalTimeCounter();
      bool done = racer->finishedRace || racer->knockedOut;
      if (done && !ended.count(racer)) {
        if (racer->knockedOut) outcome.knockouts.push_back({racer->object().name(), left + 1});
        ended[racer] = note(*racer);
        ended[racer].order = static_cast<int>(ended.size());
      }
      all = all && done;
    }
    if (all) {
      outcome.allDone = true;
      break;
    }
  }
  outcome.raceSeconds = engine.time().time() - start;
  outcome.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  for (auto& ref : racers) {
    moltarra::Statistics* racer = ref.Get();
    if (!racer) continue;
    RacerOutcome r = ended.count(racer) ? ended[racer] : note(*racer);
    r.rank = racer->rank;
    r.lap = racer->lap;  // a racer that left the race may ride on
    r.respawns = respawns[racer];
    r.name = racer->object().name();
    if (firstCheckpoint.count(racer)) r.firstCheckpointAt = firstCheckpoint[racer];
    outcome.racers.push_back(r);
  }
  std::stable_sort(outcome.racers.begin(), outcome.racers.end(), [](const RacerOutcome& a, const RacerOutcome& b) {
    int oa = a.order ? a.order : 1000, ob = b.order ? b.order : 1000;
    return oa < ob;
  });
  return outcome;
}

}  // namespace testing_support
