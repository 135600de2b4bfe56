/*
 * Passes a click on to MainManager::Restart, using the manager cached in OnStart or, if that is
 * null, looking it up again.
 */
#include "shell/RestartClick.h"

#include "platform/core/ComponentRegistry.h"
#include "shell/MainManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(RestartClick);

void RestartClick::Describe(engine::Fields& f) { f.Op("OnClick", &RestartClick::OnClick); }

void RestartClick::OnStart() { m_MainManager = MainManager::Instance(); }

void RestartClick::OnClick() { (m_MainManager ? m_MainManager : MainManager::Instance())->Restart(); }

}  // namespace moltarra
