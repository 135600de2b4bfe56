/*
 * Runs races with nobody at the controls and reports on them. The first OnFrame that finds a
 * RaceManager starts the race and makes a record for each racer; later frames update the records
 * until RaceOver or the time limit. Finish then prints the standings, stores the report, and
 * either reloads the scene for the next race or writes the file and ends the run. records_,
 * finishedCount_, startTime_ and the two flags belong to one race and are reset between races,
 * while reports_ collects them all.
 */
#include "race/BatchRace.h"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/app/AppOptions.h"
#include "platform/app/FrameStatistics.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/math/Formats.h"
#include "platform/physics/RigidBody.h"
#include "platform/resources/SceneManager.h"
#include "race/PlayerData.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
#include "track/Statistics.h"
#include "track/TrackBuilder.h"
#include "vehicles/PlayerControl.h"

namespace moltarra {

MOLTARRA_COMPONENT(BatchRace);

void BatchRace::Describe(engine::Fields& f) {
  f.Add("timeLimit", &BatchRace::timeLimit).Add("reportFile", &BatchRace::reportFile).Add("races", &BatchRace::races);
}

namespace {

// The frame times of a windowed run, in milliseconds.
nlohmann::json FrameFigures(const engine::FrameSummary& s) {
  auto figure = [](const engine::FramePercentiles& p) {
    return nlohmann::json{{"median", p.median}, {"p95", p.p95}, {"p99", p.p99}};
  };
  return {{"count", s.frames},
          {"drawn", s.drawn},
          {"frameMs", figure(s.frame)},
          {"busyMs", figure(s.busy)},
          {"logicMs", figure(s.logic)},
          {"physicsMs", figure(s.physics)},
          {"renderMs", figure(s.render)},
          {"presentMs", figure(s.present)},
          {"renderProcessorMs", figure(s.renderProcessor)},
          {"drawCalls", s.counts.drawCalls},
          {"triangles", s.counts.triangles},
          {"pixelsShaded", s.counts.pixels}};
}

// The knock-out is tested first, so it wins when both flags are set.
std::string RacerState(const Statistics& racer) {
  if (racer.knockedOut) return "knocked out";
  if (racer.finishedRace) return "finished";
  return "racing";
}

// Racers without a rank count as 1000 and so go last, in the order they were found: ranks 2, 0, 1
// come out as 1, 2, 0.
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
    // Ranks start at 1, so rank 1 reads raceRewards[0]. With three rewards a player ranked fourth
    // gets the empty string, as does one with no rank yet.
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
    // The scene has one second to produce a RaceManager, counted from OnStart or from the reload
    // for the next race. After that the run is given up.
    if (engine::Time::Current().time() - startTime_ > 1.0) {
      std::printf("No race in scene \"%s\"\n", engine::SceneManager::activeSceneName().c_str());
      finished_ = true;
      engine::Engine::Current().RequestQuit(3);
    }
    return;
  }
  if (!started_) {
    // The clock restarts here, so the wait for the RaceManager counts neither towards timeLimit
    // nor in the reported time.
    started_ = true;
    startTime_ = engine::Time::Current().time();
    // On the title the race starts through its start button, as a player starts it; elsewhere
    // the batch does what that button does: the HUD runs while the shell says so. A track
    // scene from the garage may have started its race by itself.
    engine::SceneObject* startButton = engine::Find("btn_start");
    // Racers already placed mean that the race is under way; the button is then not pressed, which
    // would start it a second time.
    bool started = race->racersPlaced() > 0 || (startButton && startButton->CallByName("OnClick"));
    if (!started) {
      MainManager::Instance()->bRunning = true;
      race->StartGame();
    }
    if (race->racersPlaced() == 0) {
      // The race manager has logged why; nothing would ever finish.
      std::printf("The race did not start: no vehicle to race in scene \"%s\"\n",
                  engine::SceneManager::activeSceneName().c_str());
      std::fflush(stdout);
      finished_ = true;
      engine::Engine::Current().RequestQuit(kNoVehicleToRace);
      return;
    }
    for (Statistics* racer : engine::FindComponents<Statistics>()) {
      records_.push_back(Record{engine::Ref<Statistics>(racer), 1, 0, {}, 0, 0});
      // Nobody is at the controls: the computer drives the player's vehicle too.
      if (racer->isPlayer()) racer->AIMode();
    }
    return;
  }
  // The order matters. Observe recognises the end of a last lap by finishingOrder still being 0,
  // so numbering the finishers first would lose that lap's time. RaceOver comes after both, so the
  // final report has the last laps and places.
  for (Record& record : records_) {
    KeepTheComputerDriving(record);
    Observe(record);
  }
  NumberTheNewFinishers();
  if (RaceOver()) {
    Finish("Race over");
  } else if (engine::Time::Current().time() - startTime_ >= timeLimit) {
    Finish("Race stopped at the time limit");
  }
}

// Reports a race cut short by the teardown. Passing false keeps Finish from loading another scene
// at this point; a race that never started leaves no report.
void BatchRace::OnDestroy() {
  if (started_ && !finished_) Finish("Race stopped before the end", false);
}

// A time trial's start hands the vehicle to the player at the line; nobody is there.
void BatchRace::KeepTheComputerDriving(const Record& record) {
  Statistics* racer = record.racer.Get();
  if (!racer || !racer->isPlayer()) return;
  auto* input = racer->GetComponent<PlayerControl>();
  // An enabled PlayerControl means that the player has the vehicle, so it is handed back to the
  // computer. This is checked on every observed frame, because the hand-over can come after the
  // start.
  if (input && input->enabled()) racer->AIMode();
}

// Needs a RaceManager; both callers check for one first.
bool BatchRace::RaceOver() const {
  RaceManager* race = RaceManager::Instance();
  if (race->raceCompleted || race->raceKO) return true;
  // A time trial has no last lap: the batch rides the laps the settings ask for.
  if (race->_raceType == RaceManager::RaceType::TimeTrial) {
    return std::any_of(records_.begin(), records_.end(), [race](const Record& r) {
      // With totalLaps 3 the trial ends when the player's lap counter reaches 4, that is, once the
      // third lap is complete.
      return r.racer && r.racer->isPlayer() && r.racer->lap > race->totalLaps;
    });
  }
  // all_of is true for an empty list, hence the separate test. A racer that no longer exists
  // counts as done, or it would hold the race up until the time limit.
  return !records_.empty() && std::all_of(records_.begin(), records_.end(), [](const Record& r) {
    return !r.racer || r.racer->finishedRace || r.racer->knockedOut;
  });
}

// Keeps the highest speed seen and notes a lap time whenever a lap ends; a racer that is gone
// keeps the figures it had.
void BatchRace::Observe(Record& record) {
  Statistics* racer = record.racer.Get();
  if (!racer) return;
  if (auto* body = racer->object().GetComponent<engine::RigidBody>()) {
    record.topSpeed = std::max(record.topSpeed, glm::length(body->velocity()) * 2.237f);
  }
  float now = racer->totalTimeCounter();
  // A lap ends when the counter moves on or, for the last one, when the racer finishes without a
  // number yet. If the counter goes from 1 to 2 at 41.5 s, the lap took 41.5; if the next ends at
  // 80.0 s, it took 38.5. A knocked-out racer's unfinished lap is not recorded.
  bool lapEnded = racer->lap > record.lap || (racer->finishedRace && record.finishingOrder == 0);
  if (lapEnded && !racer->knockedOut) {
    record.lapTimes.push_back(now - record.lapStart);
    record.lapStart = now;
    record.lap = racer->lap;
  }
}

// Racers who crossed the line in the same frame finish in the order the race ranks them,
// not in the order they joined the race.
void BatchRace::NumberTheNewFinishers() {
  // Pointers into records_ hold here because nothing is added to it meanwhile. With one racer
  // already home, two that finish in the same frame ranked 3 and 2 are numbered so: rank 2 gets
  // place 2, rank 3 gets place 3.
  std::vector<Record*> finishers;
  for (Record& record : records_) {
    const Statistics* racer = record.racer.Get();
    if (racer && racer->finishedRace && record.finishingOrder == 0) finishers.push_back(&record);
  }
  auto place = [](const Record* record) { return record->racer->rank > 0 ? record->racer->rank : 1000; };
  std::stable_sort(finishers.begin(), finishers.end(),
                   [&place](const Record* a, const Record* b) { return place(a) < place(b); });
  for (Record* record : finishers) record->finishingOrder = ++finishedCount_;
}

// Null for a racer that joined after the records were made; the report then has its state but no
// laps or top speed.
const BatchRace::Record* BatchRace::RecordOf(const Statistics& racer) const {
  for (const Record& record : records_) {
    if (record.racer.Get() == &racer) return &record;
  }
  return nullptr;
}

std::string BatchRace::ReportJson() const { return Report().dump(2); }

// Describes the race as it stands, so it also works for one that was stopped early. Without a
// RaceManager the settings, raceCompleted and reward are left out, and the track's details need a
// built track.
nlohmann::json BatchRace::Report() const {
  nlohmann::json report;
  if (RaceManager* race = RaceManager::Instance()) {
    report["settings"] = {{"scene", engine::SceneManager::activeSceneName()},
                          {"raceType", std::string(RaceManager::RaceTypeName(race->_raceType))},
                          {"laps", race->totalLaps},
                          {"racers", race->totalRacers}};
    if (auto* track = engine::FindComponent<TrackBuilder>(); track && track->built()) {
      report["settings"]["track"] = track->trackFile();
      report["settings"]["lapLength"] = track->lapLength();
    }
    report["raceCompleted"] = race->raceCompleted;
    report["reward"] = PaidReward(*race);
  }
  report["currency"] = PlayerData::currency;
  report["time"] = engine::Time::Current().time() - startTime_;
  nlohmann::json racers = nlohmann::json::array();
  for (const Statistics* s : RacersByRank()) {
    nlohmann::json entry = {{"name", s->object().name()},
                            {"player", s->isPlayer()},
                            {"rank", s->rank},
                            {"lap", s->lap},
                            {"totalTime", s->totalRaceTime},
                            {"lastLap", s->prevLapTime},
                            {"state", RacerState(*s)},
                            {"respawns", s->respawns()},
                            {"speedRecord", s->speedRecord}};
    if (const Record* record = RecordOf(*s)) {
      // JSON null marks a racer that has not finished, and likewise a best lap when no lap was
      // completed.
      entry["finishingOrder"] = record->finishingOrder > 0 ? nlohmann::json(record->finishingOrder) : nlohmann::json();
      entry["lapTimes"] = record->lapTimes;
      entry["bestLap"] = record->lapTimes.empty()
                             ? nlohmann::json()
                             : nlohmann::json(*std::min_element(record->lapTimes.begin(), record->lapTimes.end()));
      // Rounds to one decimal: 44.74 becomes 447.4, then 447, then 44.7.
      entry["topSpeed"] = std::round(record->topSpeed * 10.0f) / 10.0f;
    }
    racers.push_back(std::move(entry));
  }
  report["racers"] = std::move(racers);
  // The frame figures appear only when statistics are running and have counted at least one frame.
  if (const engine::FrameStatistics* frames = engine::FrameStatistics::Running(); frames && frames->count() > 0) {
    report["frames"] = FrameFigures(frames->Summary());
  }
  return report;
}

std::string BatchRace::StandingsLine(const Statistics& racer) {
  // The time is shown only for a racer who is out of the race and has one; others get dashes.
  const bool out = racer.finishedRace || racer.knockedOut;
  const std::string time = out && !racer.totalRaceTime.empty() ? racer.totalRaceTime : "--:--:--";
  char line[256];
  // snprintf cuts a line that would not fit, so a very long name shortens the output and cannot
  // overrun the buffer.
  std::snprintf(line, sizeof line, "%3d. %-20s lap %d  %s  %s%s", racer.rank, racer.object().name().c_str(), racer.lap,
                time.c_str(), RacerState(racer).c_str(), racer.isPlayer() ? "  (you)" : "");
  return line;
}

void BatchRace::Finish(const std::string& how, bool goOn) {
  // Set before anything else, so OnDestroy does not report the same race again.
  finished_ = true;
  double elapsed = engine::Time::Current().time() - startTime_;
  if (races > 1) std::printf("Race %d of %d: ", racesFinished() + 1, races);
  std::printf("%s after %.1f s\n", how.c_str(), elapsed);
  for (const Statistics* s : RacersByRank()) std::printf("%s\n", StandingsLine(*s).c_str());
  std::fflush(stdout);
  // The report is built from records_, so it has to be stored before StartNextRace clears them.
  reports_.push_back(Report());
  if (goOn && racesFinished() < races) {
    StartNextRace();
    return;
  }
  const bool reported = WriteReport();
  // During a shutdown the engine may already be gone. The file is written by then, and there is
  // nobody left to ask to quit.
  if (!engine::Engine::HasCurrent()) return;
  // In a window the result stays on screen (the card, its replay) until the window is closed.
  if (goOn && !engine::AppOptions::Current().headless && RaceManager::Instance() && RaceOver()) {
    spdlog::info("The race is over; the result stays on screen until the window is closed");
    return;
  }
  // A report that was asked for and not written is a failed run, not a normal end.
  engine::Engine::Current().RequestQuit(reported ? 0 : kReportNotWritten);
}

// Clears what belongs to the last race, then loads the same scene again; with started_ false,
// OnFrame waits for a RaceManager and starts over. reports_ is kept for the file.
void BatchRace::StartNextRace() {
  started_ = false;
  finished_ = false;
  records_.clear();
  finishedCount_ = 0;
  startTime_ = engine::Time::Current().time();
  engine::SceneManager::LoadScene(engine::SceneManager::activeSceneName());
}

bool BatchRace::WriteReport() const {
  // No file asked for counts as success, so the run can end normally.
  if (reportFile.empty()) return true;
  std::ofstream out(reportFile);
  if (out) {
    if (races > 1) {
      // Several races are wrapped as {"races": [...]}, while a single one is written as a bare
      // object. Readers of the file must expect both forms.
      out << nlohmann::json{{"races", reports_}}.dump(2) << "\n";
    } else {
      out << reports_.back().dump(2) << "\n";
    }
    // Flushing before the check brings out write errors, such as a full disk, that would otherwise
    // stay hidden in the buffer until the stream closes.
    out.flush();
  }
  if (!out) {
    spdlog::error("Cannot write the race report {}", reportFile);
    return false;
  }
  return true;
}

}  // namespace moltarra
