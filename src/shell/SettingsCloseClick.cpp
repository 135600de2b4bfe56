/*
 * Undoes SettingsClick: a click hides the settings objects and brings the title's controls back.
 */
#include "shell/SettingsCloseClick.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "shell/MainManager.h"
#include "shell/ShellObjects.h"

namespace moltarra {

MOLTARRA_COMPONENT(SettingsCloseClick);

void SettingsCloseClick::Describe(engine::Fields& f) { f.Op("OnClick", &SettingsCloseClick::OnClick); }

void SettingsCloseClick::OnStart() { m_MainManager = MainManager::Instance(); }

void SettingsCloseClick::OnClick() {
  spdlog::info("Settings Close Click");
  MainManager& shell = m_MainManager ? *m_MainManager : *MainManager::Instance();
  // The one value that differs from SettingsClick; the second list takes its negation, so one
  // group shows as the other hides.
  constexpr bool open = false;
  SetShown({shell.m_Settings, shell.m_Black}, open);
  SetShown({shell.m_Title, shell.btnStart, shell.btnMore, shell.btnSettings, shell.m_Next, shell.m_Prev}, !open);
}

}  // namespace moltarra
