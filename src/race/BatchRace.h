#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class Statistics;

// Runs one race without a person at the controls (headless batch races): starts it,
// and when the player's race is over, or the time limit stops it, prints the standings,
// writes the JSON report if one was asked for and ends the run.
class BatchRace : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  float timeLimit = 900;    // seconds of game time before the race is called off
  std::string reportFile;   // empty: no report file

  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

  // The race's outcome so far, as the report file holds it.
  std::string ReportJson() const;

 private:
  // What the report keeps of each racer beyond its statistics.
  struct Record {
    engine::Ref<Statistics> racer;
    int lap = 1;
    float lapStart = 0;  // the racer's race time when its current lap began
    std::vector<float> lapTimes;
    float topSpeed = 0;  // mph
    int finishingOrder = 0;  // 0 until it finishes
  };

  bool RaceOver() const;
  void Finish(const std::string& how);
  void Observe(Record& record);
  const Record* RecordOf(const Statistics& racer) const;

  std::vector<Record> records_;  // the racers, found once the race has spawned them
  int finishedCount_ = 0;
  bool started_ = false;
  bool finished_ = false;
  double startTime_ = 0;
};

}  // namespace moltarra
