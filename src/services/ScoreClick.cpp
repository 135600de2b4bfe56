/*
 * Turns a click into a ShowLeaderboards call on the shared game services component, which
 * Instance() creates when there is none, so the button needs no setup of its own.
 */
#include "services/ScoreClick.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "services/MCGameServicesManager.h"
#include "shell/MainManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(ScoreClick);

void ScoreClick::Describe(engine::Fields& f) { f.Op("OnClick", &ScoreClick::OnClick); }

void ScoreClick::OnStart() { m_MainManager = MainManager::Instance(); }

void ScoreClick::OnClick() {
  spdlog::info("Score Click");
  MCGameServicesManager::Instance()->ShowLeaderboards();
}

}  // namespace moltarra
