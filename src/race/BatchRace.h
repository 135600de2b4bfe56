#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class Statistics;

// Runs races without a person at the controls (headless batch races): starts one,
// and when the player's race is over, or the time limit stops it, prints the standings;
// after `races` races it writes the JSON report if one was asked for and ends the run.
// Each race after the first reloads the scene; the run's one random generator goes on,
// so a batch repeats itself with the same seed.
class BatchRace : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  static constexpr int kReportNotWritten = 4;  // the run's exit status then
  static constexpr int kNoVehicleToRace = 5;   // the player's vehicle could not be placed

  float timeLimit = 900;   // seconds of game time before the race is called off
  std::string reportFile;  // empty: no report file
  int races = 1;           // run one after another; the report lists them all when more than one

  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

  // The race's outcome so far, as the report file holds it.
  std::string ReportJson() const;
  // A racer's line of the printed standings. A racer still racing has no time yet: its
  // clock is the race's own so far, not a result.
  static std::string StandingsLine(const Statistics& racer);
  int racesFinished() const { return static_cast<int>(reports_.size()); }

 private:
  // What the report keeps of each racer beyond its statistics.
  struct Record {
    engine::Ref<Statistics> racer;
    int lap = 1;
    float lapStart = 0;  // the racer's race time when its current lap began
    std::vector<float> lapTimes;
    float topSpeed = 0;      // mph
    int finishingOrder = 0;  // 0 until it finishes
  };

  bool RaceOver() const;
  void KeepTheComputerDriving(const Record& record);
  // goOn: the next race may start (not when the run is ending anyway).
  void Finish(const std::string& how, bool goOn = true);
  nlohmann::json Report() const;
  bool WriteReport() const;  // false when the report asked for could not be written
  void StartNextRace();
  void Observe(Record& record);
  void NumberTheNewFinishers();
  const Record* RecordOf(const Statistics& racer) const;

  std::vector<Record> records_;  // the racers, found once the race has spawned them
  int finishedCount_ = 0;
  bool started_ = false;
  bool finished_ = false;
  double startTime_ = 0;
  std::vector<nlohmann::json> reports_;  // one for each race run so far
};

}  // namespace moltarra
