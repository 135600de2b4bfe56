#include "shell/ResumeClick.h"

#include <spdlog/spdlog.h>

#include "platform/audio/AudioSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
#include "shell/ShellObjects.h"

namespace moltarra {

MOLTARRA_COMPONENT(ResumeClick);

void ResumeClick::Describe(engine::Fields& f) { f.Op("OnClick", &ResumeClick::OnClick); }

void ResumeClick::OnStart() { m_MainManager = MainManager::Instance(); }

void ResumeClick::OnClick() {
  spdlog::info("Resume Click");
  MainManager& shell = m_MainManager ? *m_MainManager : *MainManager::Instance();
  engine::Time::Current().SetTimeScale(1);
  SetShown({shell.m_Black, shell.btnPlay, shell.btnReplay}, false);
  SetShown({shell.m_Canvas, shell.m_Minimap, shell.btnPause}, true);
  if (RaceManager* race = RaceManager::Instance()) race->racePaused = false;
  engine::AudioSystem::Current().SetVolume(1);
}

}  // namespace moltarra
