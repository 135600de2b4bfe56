/*
 * Takes the game from title to race on a click: the views are swapped first, then game time, the
 * race and its sounds are started.
 */
#include "shell/StartClick.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "race/RaceManager.h"
#include "race/SoundManager.h"
#include "shell/MainManager.h"
#include "shell/ShellObjects.h"

namespace moltarra {

MOLTARRA_COMPONENT(StartClick);

void StartClick::Describe(engine::Fields& f) { f.Op("OnClick", &StartClick::OnClick); }

void StartClick::OnStart() { m_MainManager = MainManager::Instance(); }

void StartClick::OnClick() {
  spdlog::info("Start Click");
  MainManager& shell = m_MainManager ? *m_MainManager : *MainManager::Instance();
  SetShown({shell.m_Menu}, false);
  SetShown({shell.m_PlayerCamera, shell.m_Canvas, shell.m_Minimap}, true);
  SetShown({shell.m_Black, shell.m_Title, shell.btnStart, shell.btnMore, shell.btnSettings}, false);
  SetShown({shell.btnPause}, true);
  // PauseClick sets the scale to 0, so it is put back to 1 before the race begins.
  engine::Time::Current().SetTimeScale(1);
  if (RaceManager* race = shell.m_RaceManager.Get()) {
    // Called by name, so a renamed operation shows up as this logged error, not at compile time.
    if (!race->CallOperation("StartGame")) spdlog::error("The race manager cannot start a race");
  }
  if (SoundManager* sounds = SoundManager::Instance()) sounds->StartGame();
  // ResumeClick::OnFrame acts only while this is set.
  shell.bRunning = true;
}

}  // namespace moltarra
