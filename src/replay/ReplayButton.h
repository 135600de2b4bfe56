#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// A button of the replay's controls: opens the replay, sets a playback speed (samples per
// step, negative to rewind), pauses, restarts or closes it.
class ReplayButton : public engine::Component {
 public:
  enum class Action { View = 0, Speed = 1, Pause = 2, Restart = 3, Exit = 4 };

  static void Describe(engine::Fields& f);

  Action action = Action::Speed;
  int speed = 1;

  void OnFrame() override;
  void OnClick();
};

}  // namespace moltarra

MOLTARRA_ENUM_NAMES(moltarra::ReplayButton::Action, "View", "Speed", "Pause", "Restart", "Exit");
