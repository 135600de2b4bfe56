#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class ProgressTracker;

// Orders the racers by how far they have come (in a speed-trap race by their summed
// trap speeds) every frame, and writes their positions twice a second.
class RankManager : public engine::Component {
 public:
  // One row of the ranking table.
  struct Ranker {
    engine::Ref<engine::SceneObject> racer;
    float raceCompletion = 0;  // the racer's completion minus rank / 1000
    float speedRecord = 0;
    int finishPlace = 0;  // 1 for the first racer across the finish, ...; 0 while racing
  };

  static constexpr int kMaxRacers = 100;

  static engine::Ref<RankManager> instance;
  static RankManager* Instance() { return instance.Get(); }

  static void Describe(engine::Fields& f);

  // Best first after each sort: the racers still in the race, then those who left it.
  std::vector<Ranker> racerRanks = std::vector<Ranker>(kMaxRacers);
  std::vector<engine::Ref<ProgressTracker>> racerStats;  // racers still in the race
  int totalRacers = 0;
  int currentRacers = 0;

  void OnCreate() override;
  void OnDestroy() override;
  void OnStart() override;
  void OnFrame() override;

  void RefreshRacerCount();
  void SetCarRank();
  // A racer crossed the line to finish: it is placed behind those who finished before it
  // and ahead of everybody still racing, and the table is sorted again at once.
  void RecordFinish(engine::SceneObject& racer);

 private:
  int FinishPlace(const engine::SceneObject& racer) const;
  bool InRace(const Ranker& entry) const;
  void UpdateTable();

  std::vector<engine::Ref<engine::SceneObject>> finishers_;  // in the order they finished
};

}  // namespace moltarra
