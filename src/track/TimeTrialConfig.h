#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/time/Coroutine.h"

namespace moltarra {

class RaceManager;

// The time trial's start: the computer rides the player's vehicle from the time-trial
// start point up to the start and finish line, the timed run begins as it crosses the
// line, and the player takes over. Removes itself a second after the start.
class TimeTrialConfig : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  void OnStart() override;
  void OnTriggerEntered(const engine::TriggerEvent& event) override;

  engine::Coroutine StartTimeTrial();

 private:
  void RideAgainstKeptLap(RaceManager& race);

  bool started_ = false;
};

}  // namespace moltarra
