#include "replay/ReplayButton.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "race/RaceManager.h"
#include "replay/ReplayManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(ReplayButton);

void ReplayButton::Describe(engine::Fields& f) {
  f.Add("action", &ReplayButton::action).Add("speed", &ReplayButton::speed).Op("OnClick", &ReplayButton::OnClick);
}

// Only a completed race can be watched: on a knockout's result card the replay button
// stays dimmed and takes no tap.
void ReplayButton::OnFrame() {
  if (action != Action::View) return;
  const RaceManager* race = RaceManager::Instance();
  if (auto* button = GetComponent<engine::ui::Button>()) button->interactable = race && race->raceCompleted;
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
