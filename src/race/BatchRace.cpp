#include "race/BatchRace.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/math/Formats.h"
#include "platform/resources/SceneManager.h"
#include "race/PlayerData.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
#include "track/Statistics.h"

namespace moltarra {

MOLTARRA_COMPONENT(BatchRace);

void BatchRace::Describe(engine::Fields& f) {
  f.Add("timeLimit", &BatchRace::timeLimit).Add("reportFile", &BatchRace::reportFile);
}

namespace {

std::string RacerState(const Statistics& racer) {
  if (racer.knockedOut) return "knocked out";
  if (racer.finishedRace) return "finished";
  return "racing";
}

std::vector<Statistics*> RacersByRank() {
  auto racers = engine::FindComponents<Statistics>();
  std::stable_sort(racers.begin(), racers.end(), [](const Statistics* a, const Statistics* b) {
    int ra = a->rank > 0 ? a->rank : 1000;
    int rb = b->rank > 0 ? b->rank : 1000;
    return ra < rb;
  });
  return racers;
}

// The currency the player's finish paid, as the HUD writes it ("1,500"); empty when none.
std::string PaidReward(const RaceManager& race) {
  if (!race.raceCompleted) return "";
  for (const Statistics* s : engine::FindComponents<Statistics>()) {
    if (!s->isPlayer() || s->rank < 1 || s->rank > static_cast<int>(race.raceRewards.size())) continue;
    return engine::math::FormatN0(race.raceRewards[static_cast<size_t>(s->rank - 1)].currency);
  }
  return "";
}

}  // namespace

void BatchRace::OnStart() { startTime_ = engine::Time::Current().time(); }

void BatchRace::OnFrame() {
  if (finished_) return;
  RaceManager* race = RaceManager::Instance();
  if (!race) {
    if (engine::Time::Current().time() - startTime_ > 1.0) {
      std::printf("No race in scene \"%s\"\n", engine::SceneManager::activeSceneName().c_str());
      finished_ = true;
      engine::Engine::Current().RequestQuit(3);
    }
    return;
  }
  if (!started_) {
    started_ = true;
    startTime_ = engine::Time::Current().time();
    // On the title the race starts through its start button, as a player starts it; elsewhere
    // the batch does what that button does: the HUD runs while the shell says so.
    engine::SceneObject* startButton = engine::Find("btn_start");
    if (!startButton || !startButton->CallByName("OnClick")) {
      MainManager::Instance()->bRunning = true;
      race->StartGame();
    }
    for (Statistics* racer : engine::FindComponents<Statistics>()) {
      racers_.emplace_back(racer);
      // Nobody is at the controls: the computer drives the player's vehicle too.
      if (racer->isPlayer()) racer->AIMode();
    }
    return;
  }
  if (RaceOver()) {
    Finish("Race over");
  } else if (engine::Time::Current().time() - startTime_ >= timeLimit) {
    Finish("Race stopped at the time limit");
  }
}

void BatchRace::OnDestroy() {
  if (started_ && !finished_) Finish("Race stopped before the end");
}

bool BatchRace::RaceOver() const {
  RaceManager* race = RaceManager::Instance();
  if (race->raceCompleted || race->raceKO) return true;
  return !racers_.empty() && std::all_of(racers_.begin(), racers_.end(), [](const engine::Ref<Statistics>& s) {
    return !s || s->finishedRace || s->knockedOut;
  });
}

std::string BatchRace::ReportJson() const {
  nlohmann::json report;
  if (RaceManager* race = RaceManager::Instance()) {
    report["settings"] = {{"scene", engine::SceneManager::activeSceneName()},
                          {"raceType", std::string(RaceManager::RaceTypeName(race->_raceType))},
                          {"laps", race->totalLaps},
                          {"racers", race->totalRacers}};
    report["raceCompleted"] = race->raceCompleted;
    report["reward"] = PaidReward(*race);
  }
  report["currency"] = PlayerData::currency;
  report["time"] = engine::Time::Current().time() - startTime_;
  nlohmann::json racers = nlohmann::json::array();
  for (const Statistics* s : RacersByRank()) {
    racers.push_back({{"name", s->object().name()},
                      {"player", s->isPlayer()},
                      {"rank", s->rank},
                      {"lap", s->lap},
                      {"totalTime", s->totalRaceTime},
                      {"lastLap", s->prevLapTime},
                      {"state", RacerState(*s)}});
  }
  report["racers"] = std::move(racers);
  return report.dump(2);
}

void BatchRace::Finish(const std::string& how) {
  finished_ = true;
  double elapsed = engine::Time::Current().time() - startTime_;
  std::printf("%s after %.1f s\n", how.c_str(), elapsed);
  for (const Statistics* s : RacersByRank()) {
    std::printf("%3d. %-20s lap %d  %s  %s%s\n", s->rank, s->object().name().c_str(), s->lap,
                s->totalRaceTime.empty() ? "--:--:--" : s->totalRaceTime.c_str(), RacerState(*s).c_str(),
                s->isPlayer() ? "  (you)" : "");
  }
  std::fflush(stdout);
  if (!reportFile.empty()) {
    std::ofstream out(reportFile);
    if (out) {
      out << ReportJson() << "\n";
    } else {
      spdlog::error("Cannot write the race report {}", reportFile);
    }
  }
  if (engine::Engine::HasCurrent()) engine::Engine::Current().RequestQuit(0);
}

}  // namespace moltarra
