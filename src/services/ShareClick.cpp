/*
 * Builds the share text from the shell's sentence, the total race time and the store link, and
 * passes it to the platform's share sheet. OnClick starts the share, and the result comes back
 * later through FinishedSharing, which logs it.
 */
#include "services/ShareClick.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/services/GameService.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(ShareClick);

namespace {

std::string ReplaceAll(std::string text, std::string_view placeholder, std::string_view value) {
  // The search goes on after the inserted value, so a value that contains the placeholder is not
  // replaced again without end. The placeholder must not be empty, as an empty one matches
  // everywhere.
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

}  // namespace

void ShareClick::Describe(engine::Fields& f) { f.Op("OnClick", &ShareClick::OnClick); }

void ShareClick::OnStart() { m_MainManager = MainManager::Instance(); }

void ShareClick::OnClick() {
  spdlog::info("Share Click");
  ShareScreenShotOnSocialNetwork();
}

void ShareClick::ShareScreenShotOnSocialNetwork() {
  MainManager& shell = m_MainManager ? *m_MainManager : *MainManager::Instance();
  const std::string time = RaceManager::FormatTime(shell.totalTimeCounter);
  const RaceManager* race = RaceManager::Instance();
  // The knockout sentence is used only when it has text; otherwise a knocked-out player shares the
  // normal one.
  const bool knockedOut = race && race->raceKO && !shell.strShareKnockout.empty();
  const std::string& sentence = knockedOut ? shell.strShareKnockout : shell.strShare;
  const std::string& link = engine::services::GameService::Current().config().storeAddress;
  // The sheet may answer after this button has been destroyed, so the callback holds a reference
  // and tests it before the call.
  engine::Ref<ShareClick> self(this);
  engine::services::ShareSheet::Current().Share(ShareText(sentence, time, link),
                                                [self](engine::services::ShareResult result) {
                                                  if (self) self->FinishedSharing(result);
                                                });
}

void ShareClick::FinishedSharing(engine::services::ShareResult _result) {
  spdlog::info("Finished sharing");
  spdlog::info("Share Result = {}", engine::services::ShareResultName(_result));
}

std::string ShareClick::ShareText(std::string_view sentence, std::string_view time, std::string_view link) {
  return ReplaceAll(ReplaceAll(std::string(sentence), "[POINT]", time), "[LINK]", link);
}

}  // namespace moltarra
