#include "replay/ReplayButton.h"

#include "platform/core/ComponentRegistry.h"
#include "replay/ReplayManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(ReplayButton);

void ReplayButton::Describe(engine::Fields& f) {
  f.Add("action", &ReplayButton::action).Add("speed", &ReplayButton::speed).Op("OnClick", &ReplayButton::OnClick);
}

void ReplayButton::OnClick() {
  ReplayManager* replay = ReplayManager::Instance();
  if (!replay) return;
  switch (action) {
    case Action::View:
      replay->ViewReplay();
      break;
    case Action::Speed:
      replay->AdjustSpeed(speed);
      break;
    case Action::Pause:
      replay->PauseReplay();
      break;
    case Action::Restart:
      replay->RestartReplay();
      break;
    case Action::Exit:
      replay->ExitReplay();
      break;
  }
}

}  // namespace moltarra
