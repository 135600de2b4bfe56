/*
 * Starts the race once, on the first frame, and carries the chosen rider look past the title's
 * set-up: OnCreate reads it, and OnFrame writes it back just before the start.
 */
#include "garage/RaceStarter.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(RaceStarter);

void RaceStarter::OnCreate() { chosenLook_ = MainManager::Instance()->carIndex; }

void RaceStarter::OnFrame() {
  if (done_) return;
  // Set before the checks below, so a scene without a race manager is not tried again on later
  // frames.
  done_ = true;
  RaceManager* race = RaceManager::Instance();
  // A batch run may have started the race already.
  if (!race || race->racersPlaced() > 0) return;
  MainManager::Instance()->carIndex = chosenLook_;
  engine::SceneObject* startButton = engine::Find("btn_start");
  if (startButton && startButton->CallByName("OnClick")) return;
  MainManager::Instance()->bRunning = true;
  race->StartGame();
}

}  // namespace moltarra
