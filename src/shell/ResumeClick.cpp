#include "shell/ResumeClick.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "race/RaceManager.h"
#include "race/SoundManager.h"
#include "shell/MainManager.h"
#include "shell/ShellObjects.h"

namespace moltarra {

MOLTARRA_COMPONENT(ResumeClick);

void ResumeClick::Describe(engine::Fields& f) { f.Op("OnClick", &ResumeClick::OnClick); }

void ResumeClick::OnStart() { m_MainManager = MainManager::Instance(); }

// The Escape key (the phone's back button) toggles the race manager's pause by itself: a
// race it resumed while this overlay showed must not run on unseen and silent behind it.
void ResumeClick::OnFrame() {
  const RaceManager* race = RaceManager::Instance();
  if (race && !race->racePaused && m_MainManager && m_MainManager->bRunning) OnClick();
}

void ResumeClick::OnClick() {
  spdlog::info("Resume Click");
  MainManager& shell = m_MainManager ? *m_MainManager : *MainManager::Instance();
  engine::Time::Current().SetTimeScale(1);
  SetShown({shell.m_Black, shell.btnPlay, shell.btnReplay}, false);
  SetShown({shell.m_Canvas, shell.m_Minimap, shell.btnPause}, true);
  // Through the race manager, so the HUD leaves a pause card the Escape key may have opened.
  if (RaceManager* race = RaceManager::Instance(); race && race->racePaused) race->PauseRace();
  SoundManager::ApplyStoredVolume();
}

}  // namespace moltarra
