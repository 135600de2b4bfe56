#include "track/RankManager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "race/RaceManager.h"
#include "track/ProgressTracker.h"
#include "track/Statistics.h"

namespace moltarra {

MOLTARRA_COMPONENT(RankManager);

engine::Ref<RankManager> RankManager::instance;

namespace {

// Ascending; an undefined number is smaller than every number.
bool KeyLess(float x, float y) {
  if (std::isnan(x)) return !std::isnan(y);
  if (std::isnan(y)) return false;
  return x < y;
}

// Ascending by distance: a racer still racing is behind every finished one, and of two
// finished racers the later one is behind. A progress point runs up to a few metres ahead
// of its racer, so it cannot decide a close finish; the order across the line does.
bool CompletionLess(const RankManager::Ranker& x, const RankManager::Ranker& y) {
  if (x.finishPlace != y.finishPlace) {
    if (x.finishPlace == 0) return true;
    if (y.finishPlace == 0) return false;
    return x.finishPlace > y.finishPlace;
  }
  return KeyLess(x.raceCompletion, y.raceCompletion);
}

// The table is sorted every frame and holds a handful of racers, mostly in order already:
// a stable insertion sort gives the order std::stable_sort gives, without its buffer.
template <class Iterator, class Less>
void StableInsertionSort(Iterator first, Iterator last, Less less) {
  for (Iterator next = first; next != last; ++next) {
    for (Iterator at = next; at != first && less(*at, *(at - 1)); --at) std::iter_swap(at, at - 1);
  }
}

}  // namespace

void RankManager::Describe(engine::Fields& f) {
  f.Add("totalRacers", &RankManager::totalRacers)
      .Add("currentRacers", &RankManager::currentRacers)
      .Op("RefreshRacerCount", &RankManager::RefreshRacerCount)
      .Op("SetCarRank", &RankManager::SetCarRank);
}

void RankManager::OnCreate() { instance = this; }

void RankManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void RankManager::OnStart() { CallEvery("SetCarRank", 0.1f, 0.5f); }

void RankManager::OnFrame() { UpdateTable(); }

void RankManager::RefreshRacerCount() {
  auto racers = engine::FindComponents<Statistics>();
  totalRacers = static_cast<int>(racers.size());
  for (Statistics* racer : racers) {
    engine::Ref<ProgressTracker> tracker = racer->GetComponent<ProgressTracker>();
    auto listed = std::find(racerStats.begin(), racerStats.end(), tracker);
    if (!racer->knockedOut) {
      if (tracker && listed == racerStats.end()) racerStats.push_back(tracker);
    } else if (listed != racerStats.end()) {
      racerStats.erase(listed);
    }
  }
  // Rows of racers that left the race move below the racers still in it, keeping their
  // last values, so they neither take a racing position nor get overwritten.
  std::stable_partition(racerRanks.begin(), racerRanks.end(), [this](const Ranker& entry) { return InRace(entry); });
  if (static_cast<int>(racerRanks.size()) > totalRacers) racerRanks.resize(static_cast<size_t>(totalRacers));
  currentRacers = static_cast<int>(racerStats.size());
}

bool RankManager::InRace(const Ranker& entry) const {
  engine::SceneObject* racer = entry.racer.Get();
  if (!racer) return false;
  return std::any_of(racerStats.begin(), racerStats.end(), [racer](const engine::Ref<ProgressTracker>& tracker) {
    return tracker && &tracker->object() == racer;
  });
}

void RankManager::UpdateTable() {
  size_t racing = std::min(static_cast<size_t>(std::max(currentRacers, 0)), racerRanks.size());
  racing = std::min(racing, racerStats.size());
  for (size_t i = 0; i < racing; ++i) {
    ProgressTracker* tracker = racerStats[i].Get();
    if (!tracker) continue;
    Ranker& entry = racerRanks[i];
    entry.racer = &tracker->object();
    Statistics* stats = tracker->stats();
    int rank = stats ? stats->rank : 0;
    entry.raceCompletion = tracker->raceCompletion + static_cast<float>(rank) / -1000.0f;
    entry.speedRecord = stats ? stats->speedRecord : 0.0f;
    entry.finishPlace = FinishPlace(tracker->object());
  }
  RaceManager* race = RaceManager::Instance();
  bool bySpeed = race && race->_raceType == RaceManager::RaceType::SpeedTrap;
  auto first = racerRanks.begin();
  auto last = first + static_cast<std::ptrdiff_t>(racing);
  StableInsertionSort(first, last, [bySpeed](const Ranker& x, const Ranker& y) {
    return bySpeed ? KeyLess(x.speedRecord, y.speedRecord) : CompletionLess(x, y);
  });
  std::reverse(first, last);
}

void RankManager::RecordFinish(engine::SceneObject& racer) {
  if (FinishPlace(racer) == 0) finishers_.emplace_back(&racer);
  UpdateTable();
}

int RankManager::FinishPlace(const engine::SceneObject& racer) const {
  for (size_t i = 0; i < finishers_.size(); ++i) {
    if (finishers_[i].Get() == &racer) return static_cast<int>(i) + 1;
  }
  return 0;
}

void RankManager::SetCarRank() {
  int count = std::min(currentRacers, static_cast<int>(racerRanks.size()));
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* racer = racerRanks[static_cast<size_t>(i)].racer.Get();
    if (!racer) continue;
    if (auto* stats = racer->GetComponent<Statistics>()) stats->rank = i + 1;
  }
}

}  // namespace moltarra
