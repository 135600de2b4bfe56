#include "track/Statistics.h"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <cmath>

#include "ai/OpponentControl.h"
#include "hud/RaceUI.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Numbers.h"
#include "platform/math/Rotation.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/physics/RigidBody.h"
#include "platform/store/Store.h"
#include "platform/time/Time.h"
#include "race/RaceManager.h"
#include "race/SoundManager.h"
#include "replay/GhostFile.h"
#include "replay/GhostVehicle.h"
#include "shell/MainManager.h"
#include "track/BestLapKeys.h"
#include "track/ProgressTracker.h"
#include "track/RankManager.h"
#include "track/TrackNodes.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"
#include "vehicles/PlayerControl.h"
#include "vehicles/VehicleDrive.h"

namespace moltarra {

MOLTARRA_COMPONENT(Statistics);

namespace {

using RaceType = RaceManager::RaceType;

void ShowRaceInfo(std::string info, float seconds) {
  if (RaceUI* hud = RaceUI::Instance()) hud->ShowRaceInfo(std::move(info), seconds);
}

using vehicle::kMphPerMetrePerSecond;
constexpr float kReviveSeconds = 5;

bool NameContains(const engine::SceneObject& object, std::string_view part) {
  return object.name().find(part) != std::string::npos;
}

// The distance to the next path node is measured in the target's own space, by the inverse
// of its whole matrix. The target, a root node of unit scale, is only moved and turned, so
// that distance is the distance in the world but for rounding: a node clearly farther
// away (a margin of centimetres, far above the rounding) needs no inverse to tell.
bool SurelyFartherThan(const engine::Node& from, const glm::vec3& point, float reach) {
  if (from.parent() || from.localScale() != glm::vec3(1.0f)) return false;
  glm::vec3 offset = point - from.localPosition();
  float margin = reach * 1.001f + 0.05f;
  return glm::dot(offset, offset) > margin * margin;
}

// The wrong-way and the roll checks read whole Euler angles, yet nearly always the racer
// rides the way of its target and stays upright. These tell those cases from the rotation
// alone, with a margin of tens of degrees; near their edges the angles decide.

// Headings less than 90 degrees apart can never be the 120 to 230 degrees of a racer
// riding the wrong way. The heading is that of the forward axis seen from above.
bool HeadingsSurelyAgree(const glm::quat& a, const glm::quat& b) {
  constexpr float kLevelEnough = 0.01f;  // forward axes within about 84 degrees of level
  glm::vec3 fa = a * glm::vec3(0, 0, 1);
  glm::vec3 fb = b * glm::vec3(0, 0, 1);
  float levelA = fa.x * fa.x + fa.z * fa.z;
  float levelB = fb.x * fb.x + fb.z * fb.z;
  if (!(levelA > kLevelEnough && levelB > kLevelEnough)) return false;
  return fa.x * fb.x + fa.z * fb.z > 0;
}

// A roll within about 60 degrees of upright is far from the 80 to 280 degrees of a
// racer on its side. The roll is the angle of the rotation's second row, (R10, R11).
bool SurelyUpright(const glm::quat& q) {
  float length2 = glm::dot(q, q);
  if (!(length2 > 0.5f && length2 < 2.0f)) return false;
  glm::quat u = q / std::sqrt(length2);
  float r11 = 1 - 2 * (u.x * u.x + u.z * u.z);
  float r10 = 2 * (u.x * u.y + u.w * u.z);
  return r11 > 0.1f && r11 > 0.6f * std::abs(r10);
}

}  // namespace

void Statistics::Describe(engine::Fields& f) {
  f.Add("rank", &Statistics::rank)
      .Add("lap", &Statistics::lap)
      .Add("checkpoint", &Statistics::checkpoint)
      .Add("currentLapTime", &Statistics::currentLapTime)
      .Add("prevLapTime", &Statistics::prevLapTime)
      .Add("totalRaceTime", &Statistics::totalRaceTime)
      .Add("registerDistance", &Statistics::registerDistance_)
      .Add("finishedRace", &Statistics::finishedRace)
      .Add("knockedOut", &Statistics::knockedOut)
      .Add("goingWrongway", &Statistics::goingWrongway)
      .Add("passedAllNodes", &Statistics::passedAllNodes)
      .Add("speedRecord", &Statistics::speedRecord)
      .Op("NewLap", &Statistics::NewLap)
      .Op("AIMode", &Statistics::AIMode)
      .Op("PlayerMode", &Statistics::PlayerMode);
}

bool Statistics::isPlayer() const { return object().HasTag("Player"); }

// ---- set-up ------------------------------------------------------------------------

void Statistics::OnEnable() {
  if (!RaceManager::Instance()) {
    // Outside a race scene (a vehicle shown in a menu) the racer keeps no score.
    SetEnabled(false);
    if (auto* tracker = GetComponent<ProgressTracker>()) tracker->SetEnabled(false);
    return;
  }
  FindPath();
  FindCheckpoints();
  Initialize();
}

void Statistics::FindPath() {
  path.clear();
  if (engine::SceneObject* container = RaceManager::Instance()->pathContainer.Get()) {
    for (engine::Node* node : ActiveNodesBelow(container->node())) path.emplace_back(&node->object());
  }
  passednodes.assign(path.size(), 0);
  lastPassedNode = path.empty() ? engine::Ref<engine::SceneObject>() : path.front();
}

void Statistics::FindCheckpoints() {
  checkpoints.clear();
  RaceManager& race = *RaceManager::Instance();
  if (engine::SceneObject* container = race.checkpointContainer.Get()) {
    const char* counted = race._raceType == RaceType::SpeedTrap     ? "SpeedTrap"
                          : race._raceType == RaceType::Checkpoints ? "TimeCheckpoint"
                                                                    : nullptr;
    if (counted) {
      for (engine::Node* node : ActiveNodesBelow(container->node())) {
        if (NameContains(node->object(), counted)) checkpoints.emplace_back(&node->object());
      }
    }
  }
  passedcheckpoints.assign(checkpoints.size(), 0);
}

void Statistics::Initialize() {
  lap = 1;
  RaceManager& race = *RaceManager::Instance();
  if (race._raceType == RaceType::Checkpoints) lapTimeCounter_ = race.initialCheckpointTime;
}

// ---- every frame -------------------------------------------------------------------

void Statistics::OnFrame() {
  GetPath();
  CalculateLapTime();
  CalculateAngleDifference();
  Revive();
}

void Statistics::GetPath() {
  if (path.empty()) return;
  size_t n = static_cast<size_t>(currentNodeNumber) % path.size();
  engine::SceneObject* next = path[n].Get();
  engine::SceneObject* aim = target.Get();
  if (next && aim && !SurelyFartherThan(aim->node(), next->node().position(), registerDistance_)) {
    float distance = glm::length(aim->node().ToLocalPoint(next->node().position()));
    if (distance <= registerDistance_) {
      currentNodeNumber = static_cast<int>(n) + 1;
      passednodes[n] = 1;
      // A racer put back on the track starts one node behind the node it reached last.
      lastPassedNode = n == 0 ? path.back() : path[n - 1];
    }
  }
  passedAllNodes = passednodes.back() != 0;
  if (currentNodeNumber >= static_cast<int>(path.size())) currentNodeNumber = 0;
}

void Statistics::CalculateLapTime() {
  RaceManager* race = RaceManager::Instance();
  if (!race) return;
  float dt = engine::Time::Current().frameTime();
  if (race->raceStarted && !knockedOut && !finishedRace) {
    if (race->_raceType == RaceType::Checkpoints) {
      lapTimeCounter_ -= dt;
      if (lapTimeCounter_ <= 0) {
        knockedOut = true;
        race->KnockoutRacer(object());
      }
    } else {
      lapTimeCounter_ += dt;
    }
    totalTimeCounter_ += dt;
  }
  ShowClock(currentLapTime, lapTimeCounter_, shownLapTime_);
  ShowClock(totalRaceTime, totalTimeCounter_, shownTotalTime_);
  if (isPlayer()) MainManager::Instance()->totalTimeCounter = totalTimeCounter_;
}

void Statistics::ShowClock(std::string& text, float time, ShownClock& shown) {
  // Text written over by someone else is put right, as every frame before.
  if (time == shown.time && text == shown.text) return;
  RaceManager::FormatTimeInto(text, time);
  shown.time = time;
  shown.text = text;
}

void Statistics::CalculateAngleDifference() {
  engine::SceneObject* aim = target.Get();
  if (!aim) return;
  // The body's own speed: the speedometer's whole miles per hour would let 10.4 mph pass.
  engine::RigidBody* body = this->body();
  float mph = body ? body->speed() * kMphPerMetrePerSecond : 0.0f;
  // Headings are read only when the speed lets the answer depend on them.
  if (!(mph > 10)) {
    goingWrongway = false;
    return;
  }
  glm::quat aimRotation = aim->node().rotation();
  glm::quat ownRotation = node().rotation();
  if (HeadingsSurelyAgree(aimRotation, ownRotation)) {
    goingWrongway = false;
    return;
  }
  float diff = std::abs(engine::math::YawOf(aimRotation) - engine::math::YawOf(ownRotation));
  goingWrongway = diff >= 120 && diff <= 230;
}

// A racer keeps its body all race long: it is looked up again only while absent.
engine::RigidBody* Statistics::body() {
  if (!body_) body_ = GetComponent<engine::RigidBody>();
  return body_.Get();
}

void Statistics::Revive() {
  if (finishedRace && knockedOut) return;
  RaceManager* race = RaceManager::Instance();
  const glm::quat& tilt = node().localRotation();
  bool flipped = false;
  if (!SurelyUpright(tilt)) {
    float roll = engine::math::RollOf(tilt);
    flipped = roll > 80 && roll < 280;
  }
  if (flipped || (race && race->forceWrongwayRespawn && goingWrongway)) {
    reviveTimer_ += engine::Time::Current().frameTime();
    if (reviveTimer_ >= kReviveSeconds) {
      if (race && lastPassedNode)
        race->RespawnRacer(object(), *lastPassedNode, RaceManager::kRespawnIgnoreCollisionSeconds);
      reviveTimer_ = 0;
    }
  } else {
    reviveTimer_ = 0;
  }
}

float Statistics::SpeedMph() const {
  if (auto* car = GetComponent<Car_Controller>()) return car->currentSpeed;
  if (auto* bike = GetComponent<Motorbike_Controller>()) return bike->currentSpeed;
  auto* body = GetComponent<engine::RigidBody>();
  return body ? body->speed() * kMphPerMetrePerSecond : 0.0f;
}

// ---- trigger volumes ---------------------------------------------------------------

void Statistics::OnTriggerEntered(const engine::TriggerEvent& event) { HandleTriggerEntered(event.otherObject()); }

void Statistics::HandleTriggerEntered(engine::SceneObject& other) {
  if (other.HasTag("FinishLine") && passedAllNodes) {
    NewLap();
    // A vehicle made of several colliders enters the line with each of them in the
    // same step; the lap is counted once.
    passedAllNodes = false;
  }
  auto* marker = other.GetComponent<Checkpoint>();
  if (!marker) return;
  for (size_t k = 0; k < checkpoints.size(); ++k) {
    if (checkpoints[k].Get() != &other) continue;
    if (!passedcheckpoints[k]) {
      passedcheckpoints[k] = 1;
      RegisterCheckpoint(marker->checkpointType, marker->timeToAdd);
    }
    return;
  }
}

void Statistics::RegisterCheckpoint(Checkpoint::CheckpointType type, float timeAdd) {
  if (finishedRace || knockedOut) return;
  RaceManager* race = RaceManager::Instance();
  if (!race) return;
  bool announce = isPlayer();
  if (type == Checkpoint::CheckpointType::TimeCheckpoint) {
    checkpoint += 1;
    lapTimeCounter_ += timeAdd;
    if (!announce) return;
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound("checkpoint", true);
    if (race->showRaceInfoMessages) ShowRaceInfo("+ " + RaceManager::FormatTime(timeAdd), 1);
  } else if (race->_raceType == RaceType::SpeedTrap) {
    int speed = engine::math::RoundHalfEvenInt(SpeedMph());
    speedRecord += static_cast<float>(speed);
    if (!announce) return;
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound("checkpoint", true);
    if (race->showRaceInfoMessages) ShowRaceInfo("+ " + std::to_string(speed) + " mph", 1);
  }
}

// ---- laps --------------------------------------------------------------------------

void Statistics::NewLap() {
  RaceManager* race = RaceManager::Instance();
  if (!race) return;
  if (knockedOut || finishedRace) {
    // Out of the race, the racer rides on under the computer: its laps count for nothing,
    // decide no knockout and set no best time.
    std::fill(passednodes.begin(), passednodes.end(), 0);
    std::fill(passedcheckpoints.begin(), passedcheckpoints.end(), 0);
    return;
  }
  // Positions are handed out twice a second; a pass in the last moments before the line
  // must still decide who finishes ahead and who is knocked out.
  const bool finishing = race->_raceType != RaceType::TimeTrial && lap >= race->totalLaps;
  if (RankManager* ranking = RankManager::Instance()) {
    if (finishing) ranking->RecordFinish(object());
    ranking->SetCarRank();
  }
  if (isPlayer()) CheckForBestTime();

  if (race->_raceType == RaceType::LapKnockout) {
    RankManager* ranking = RankManager::Instance();
    if (ranking && rank == ranking->currentRacers - 1) {
      size_t last = static_cast<size_t>(ranking->currentRacers - 1);
      if (last < ranking->racerRanks.size()) {
        if (engine::SceneObject* loser = ranking->racerRanks[last].racer.Get()) race->KnockoutRacer(*loser);
      }
    }
  }

  std::fill(passednodes.begin(), passednodes.end(), 0);
  std::fill(passedcheckpoints.begin(), passedcheckpoints.end(), 0);

  if (race->_raceType == RaceType::TimeTrial) {
    if (race->enableGhostVehicle) {
      GhostVehicle* recorder = GetComponent<GhostVehicle>();
      if ((lap == 1 && !bestLapFromEarlierRun_) || lapTimeCounter_ < currentBestTime_) {
        // This lap is the best one: its recording becomes the ghost and the track's kept lap.
        currentBestTime_ = lapTimeCounter_;
        if (recorder) recorder->CacheValues();
        if (recorder && isPlayer())
          GhostFile::Save(GhostFile::CurrentTrack(), {currentBestTime_, recorder->vehiclePositionCache});
        race->CreateGhostVehicle(object());
      } else if (lapTimeCounter_ > currentBestTime_) {
        // A slower lap: the ghost rides the earlier best recording again.
        if (recorder) recorder->UseCachedValues();
        race->CreateGhostVehicle(object());
      }
      // Each lap is recorded from its own start.
      if (recorder) recorder->ClearValues();
    }
    lap += 1;
  } else if (lap < race->totalLaps) {
    lap += 1;
    if (lap == race->totalLaps && isPlayer() && race->showRaceInfoMessages) ShowRaceInfo("Final Lap!", 2);
  } else {
    FinishRace();
  }

  prevLapTime = currentLapTime;
  if (race->_raceType != RaceType::Checkpoints) lapTimeCounter_ = 0;
}

void Statistics::StartAgainstBestLap(float time) {
  currentBestTime_ = time;
  bestLapFromEarlierRun_ = true;
}

void Statistics::CheckForBestTime() {
  RaceManager* race = RaceManager::Instance();
  engine::Store* store = engine::Store::Current();
  if (!race || !store || race->_raceType == RaceType::Checkpoints) return;
  std::string trackName = BestLapKeys::TrackName();
  std::string timeKey = BestLapKeys::Time(trackName);
  std::string secondsKey = BestLapKeys::Seconds(trackName);
  auto storeBest = [&] {
    store->SetString(timeKey, currentLapTime);
    store->SetFloat(secondsKey, lapTimeCounter_);
    store->Save();
    if (race->showRaceInfoMessages) ShowRaceInfo("You have a new best time!", 2);
  };
  if (store->GetFloat(secondsKey, 0) == 0) storeBest();
  if (lapTimeCounter_ < store->GetFloat(secondsKey, 0)) storeBest();
}

void Statistics::FinishRace() {
  RaceManager* race = RaceManager::Instance();
  if (!race) return;
  if (isPlayer()) race->EndRace(rank);
  if (race->continueAfterFinish) {
    AIMode();
  } else {
    if (auto* car = GetComponent<Car_Controller>()) car->controllable = false;
    if (auto* bike = GetComponent<Motorbike_Controller>()) bike->controllable = false;
  }
  finishedRace = true;
}

namespace {

// Switches one driver of the racer off and the other on, adding it when it is missing.
template <class From, class To>
void HandOver(engine::SceneObject& racer) {
  From* from = racer.GetComponent<From>();
  if (!from) return;
  from->SetEnabled(false);
  if (To* to = racer.GetComponent<To>()) {
    to->SetEnabled(true);
  } else {
    racer.AddComponent<To>();
  }
}

}  // namespace

void Statistics::AIMode() { HandOver<PlayerControl, OpponentControl>(object()); }

void Statistics::PlayerMode() { HandOver<OpponentControl, PlayerControl>(object()); }

}  // namespace moltarra
