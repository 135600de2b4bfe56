/*
 * Keeps one pose list per racer and plays all the lists back through a single index, progress.
 * AddRacers has to bind the slots to racers before recording starts; RecordStep then adds one
 * sample to each slot per step, so the lists stay equally long and one index fits them all.
 * ViewReplay prepares the scene and turns play on, after which PlayStep moves progress by speed_
 * and Pose writes the samples to the scene. Speed and pause requests act by changing speed_, which
 * PlayStep uses on its next step.
 */
#include "replay/ReplayManager.h"

#include <spdlog/spdlog.h>

#include "camera/PlayerCamera.h"
#include "camera/ReplayCamera.h"
#include "hud/RaceUI.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/physics/RigidBody.h"
#include "race/RaceManager.h"
#include "track/Statistics.h"

namespace moltarra {

MOLTARRA_COMPONENT(ReplayManager);

engine::Ref<ReplayManager> ReplayManager::instance;

namespace {

constexpr float kFadeSpeed = 5.0f;

void FadeScreen() {
  if (RaceUI* hud = RaceUI::Instance()) hud->StartRoutine(hud->ScreenFadeOut(kFadeSpeed));
}

void ShowRacePanels() {
  if (RaceUI* hud = RaceUI::Instance()) hud->HandlePanelActivation();
}

}  // namespace

void ReplayManager::Describe(engine::Fields& f) {
  f.Add("record", &ReplayManager::record)
      .Add("play", &ReplayManager::play)
      .Add("progress", &ReplayManager::progress)
      .Add("maxProgress", &ReplayManager::maxProgress)
      .Op("ViewReplay", &ReplayManager::ViewReplay)
      .Op("PauseReplay", &ReplayManager::PauseReplay)
      .Op("RestartReplay", &ReplayManager::RestartReplay)
      .Op("ExitReplay", &ReplayManager::ExitReplay)
      .Op("DisableRacerComponents", &ReplayManager::DisableRacerComponents);
}

void ReplayManager::OnCreate() { instance = this; }

// Clears the shared reference only while it still points here, so a late destroy cannot drop a
// newer manager that OnCreate has put in its place.
void ReplayManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

// The slots start at kMaxRacers and are cut to the racers given: 8 racers leave 8 slots, while 120
// leave 100 and log 20 as not recorded. The pointers passed in must not be null.
void ReplayManager::AddRacers(const std::vector<Statistics*>& allRacers) {
  if (allRacers.size() > racers.size()) {
    spdlog::error("The replay keeps {} racers; the other {} are not recorded", racers.size(),
                  allRacers.size() - racers.size());
  }
  racers.resize(std::min(racers.size(), allRacers.size()));
  for (size_t i = 0; i < racers.size(); ++i) {
    Racers& slot = racers[i];
    engine::SceneObject& root = allRacers[i]->object();
    slot.racer = &root;
    root.node().Walk([&slot](engine::Node& node) {
      engine::SceneObject& part = node.object();
      if (part.HasTag("Wheel")) slot.vehicleWheels.emplace_back(&part);
      if (part.name() == "Chassis") slot.motorbikeChassis = &part;
    });
    if (slot.vehicleWheels.empty()) {
      spdlog::error(
          "No wheels were found in one or more racers! Please tag your wheel transforms 'Wheel' or reconfigure your "
          "racer vehicles for replays to work properly.");
    }
  }
}

void ReplayManager::OnFixedStep() {
  // Recording comes first, so with both flags on a step samples the racers before playback moves
  // them.
  if (record) RecordStep();
  if (play) PlayStep();
}

void ReplayManager::RecordStep() {
  for (Racers& slot : racers) {
    engine::SceneObject* root = slot.racer.Get();
    if (!root) {
      // A racer gone from the scene keeps its last pose, so every slot stays as long as the others.
      slot.racerPosition.push_back(slot.racerPosition.empty() ? RacerPositions() : slot.racerPosition.back());
      continue;
    }
    engine::SceneObject* wheel = slot.vehicleWheels.empty() ? nullptr : slot.vehicleWheels.front().Get();
    engine::SceneObject* chassis = slot.motorbikeChassis.Get();
    slot.racerPosition.push_back(RacerPositions(root->node().position(), root->node().rotation(),
                                                wheel ? wheel->node().localRotation() : kNoTurn,
                                                chassis ? chassis->node().localRotation() : kNoTurn));
  }
}

void ReplayManager::PlayStep() {
  progress += speed_;
  // Near the start the speed falls back to normal, which ends a rewind: at speed -4, index 5
  // becomes 1, the speed becomes 1 and the next step reads sample 2.
  if (progress < 3) AdjustSpeed(1);
  // A fast rewind can carry the index before the first sample: it stops there.
  if (progress < 0) progress = 0;
  for (Racers& slot : racers) {
    // With 300 samples the wrap comes at index 299, so 298 is the highest index posed.
    if (progress >= GetMaxProgress() - 1) {
      RestartReplay();
      continue;
    }
    if (static_cast<size_t>(progress) < slot.racerPosition.size()) {
      Pose(slot, slot.racerPosition[static_cast<size_t>(progress)]);
    }
  }
}

void ReplayManager::Pose(Racers& slot, const RacerPositions& sample) {
  engine::SceneObject* root = slot.racer.Get();
  if (!root) return;
  if (auto* body = root->GetComponent<engine::RigidBody>()) body->MovePosition(sample.pos);
  root->node().SetRotation(sample.rot);
  // Just one wheel was recorded, so its x angle is worked out once per racer and given to all the
  // wheels.
  const float spin = sample.wheelRot().x;
  for (auto& wheel : slot.vehicleWheels) {
    if (wheel) wheel->node().SetLocalEuler(glm::vec3(spin, 0, 0));
  }
  // The chassis needs no angles: the recorded rotation is put back as it was stored.
  if (engine::SceneObject* chassis = slot.motorbikeChassis.Get()) chassis->node().SetLocalRotation(sample.chassisTurn);
}

// Asking for the speed already set returns to 1, so a speed button works as a toggle: -4 rewinds,
// and -4 again plays normally.
void ReplayManager::AdjustSpeed(int s) {
  if (s == speed_) s = 1;
  speed_ = s;
  spdlog::info("Playback Speed : {}", speed_);
}

void ReplayManager::PauseReplay() {
  RaceManager* race = RaceManager::Instance();
  if (!race || !race->viewingReplay) return;
  // Resuming gives speed 1 whatever ran before: a rewind at -4, paused and resumed, plays forward.
  speed_ = speed_ == 0 ? 1 : 0;
}

// Leaves speed_ and play alone, which lets PlayStep call it to loop at the end of the recording.
void ReplayManager::RestartReplay() {
  FadeScreen();
  progress = 0;
}

void ReplayManager::ViewReplay() {
  RaceManager* race = RaceManager::Instance();
  if (!race || !race->raceCompleted) return;
  maxProgress = GetMaxProgress();
  for (Racers& slot : racers) {
    engine::SceneObject* root = slot.racer.Get();
    Statistics* stats = root ? root->GetComponent<Statistics>() : nullptr;
    if (!stats) continue;
    if (!stats->finishedRace) stats->finishedRace = true;
    CallLater("DisableRacerComponents", 0.1f);
  }
  // The replay camera is added once; a later viewing finds it and skips this.
  if (!engine::FindComponent<ReplayCamera>()) {
    if (PlayerCamera* chase = engine::FindComponent<PlayerCamera>()) {
      chase->object().AddComponent<ReplayCamera>();
    } else {
      spdlog::error("Could not add a replay camera! Please ensure that you have an active PlayerCamera in your scene.");
    }
  }
  race->viewingReplay = true;
  FadeScreen();
  ShowRacePanels();
  play = true;
}

void ReplayManager::ExitReplay() {
  if (RaceManager* race = RaceManager::Instance()) race->viewingReplay = false;
  ShowRacePanels();
}

// The first slot's length stands for all, since RecordStep lengthens each slot by one per step.
// The result is 0 without racers or samples.
int ReplayManager::GetMaxProgress() const {
  return racers.empty() ? 0 : static_cast<int>(racers.front().racerPosition.size());
}

void ReplayManager::DisableRacerComponents() {
  RaceManager* race = RaceManager::Instance();
  if (!race) return;
  for (Racers& slot : racers) {
    if (engine::SceneObject* root = slot.racer.Get()) race->DisableRacerComponents(*root);
  }
}

}  // namespace moltarra
