/*
 * Freezes the race on a click and swaps the race view for the pause overlay. ResumeClick undoes
 * the same steps, so the object lists in the two classes must match.
 */
#include "shell/PauseClick.h"

#include <spdlog/spdlog.h>

#include "platform/audio/AudioSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
#include "shell/ShellObjects.h"

namespace moltarra {

MOLTARRA_COMPONENT(PauseClick);

void PauseClick::Describe(engine::Fields& f) { f.Op("OnClick", &PauseClick::OnClick); }

void PauseClick::OnStart() { m_MainManager = MainManager::Instance(); }

// PauseRace also serves to unpause, so it is called only while racePaused is false; otherwise the
// click could set a paused race going.
void PauseClick::OnClick() {
  spdlog::info("Pause Click");
  MainManager& shell = m_MainManager ? *m_MainManager : *MainManager::Instance();
  engine::Time::Current().SetTimeScale(0);
  SetShown({shell.m_Black, shell.btnPlay, shell.btnReplay}, true);
  SetShown({shell.m_Canvas, shell.m_Minimap, shell.btnPause}, false);
  // Through the race manager, so the HUD's panels know the race is paused.
  if (RaceManager* race = RaceManager::Instance(); race && !race->racePaused) race->PauseRace();
  // ResumeClick restores the level through SoundManager::ApplyStoredVolume, so it is not kept
  // here.
  engine::AudioSystem::Current().SetVolume(0);
}

}  // namespace moltarra
