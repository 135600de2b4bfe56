/*
 * Hands its click to MainManager::Restart; a manager that was not there yet in OnStart is looked
 * up at the click instead.
 */
#include "shell/RestartClick2.h"

#include "platform/core/ComponentRegistry.h"
#include "shell/MainManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(RestartClick2);

void RestartClick2::Describe(engine::Fields& f) { f.Op("OnClick", &RestartClick2::OnClick); }

void RestartClick2::OnStart() { m_MainManager = MainManager::Instance(); }

void RestartClick2::OnClick() { (m_MainManager ? m_MainManager : MainManager::Instance())->Restart(); }

}  // namespace moltarra
