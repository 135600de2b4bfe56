/*
 * Swaps the title's controls for the settings objects on a click. SettingsCloseClick runs the same
 * two lists with the opposite flag, so an object added to a list here must be added there as well.
 */
#include "shell/SettingsClick.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "shell/MainManager.h"
#include "shell/ShellObjects.h"

namespace moltarra {

MOLTARRA_COMPONENT(SettingsClick);

void SettingsClick::Describe(engine::Fields& f) { f.Op("OnClick", &SettingsClick::OnClick); }

void SettingsClick::OnStart() { m_MainManager = MainManager::Instance(); }

void SettingsClick::OnClick() {
  spdlog::info("Settings Click");
  MainManager& shell = m_MainManager ? *m_MainManager : *MainManager::Instance();
  constexpr bool open = true;
  SetShown({shell.m_Settings, shell.m_Black}, open);
  SetShown({shell.m_Title, shell.btnStart, shell.btnMore, shell.btnSettings, shell.m_Next, shell.m_Prev}, !open);
}

}  // namespace moltarra
