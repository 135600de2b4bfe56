/*
 * Keeps leaderboards and achievement progress in the Store, one value per id, and answers requests
 * through a queue of completions. Reports write to the store and save it at once, while their
 * results wait in the queue that Post fills and BeginFrame empties. Changing anything stored first
 * requires IsAuthenticated, which needs the process-wide switch on, a current Store, and an
 * earlier Authenticate whose queued work has already run.
 */
#include "platform/services/GameService.h"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/services/ServiceDialog.h"
#include "platform/services/ServiceTexts.h"
#include "platform/store/Store.h"

namespace engine::services {

namespace {

// The switch lives outside the GameService object, so setting it needs no running engine and it
// holds for the whole process.
bool& AvailableOnThisDevice() {
  static bool available = true;
  return available;
}

// The key is the only link to what earlier runs saved: with another prefix, existing scores and
// progress would no longer be found.
std::string LeaderboardKey(std::string_view id) { return "GameService.Leaderboard." + std::string(id); }
std::string AchievementKey(std::string_view id) { return "GameService.Achievement." + std::string(id); }

// The computer's user plays as the local player.
std::string LocalUserName() {
  // A variable that is set but empty counts as unset, so the next one is tried.
  for (const char* variable : {"USER", "LOGNAME"}) {
    if (const char* name = std::getenv(variable); name && *name) return name;
  }
  return "Player";
}

// Damage is handled at two levels: text that is not a JSON array gives an empty list, while a bad
// item is skipped and counted. The order of the stored items is kept, so the result is best first
// only because StoreScore sorted before writing.
std::vector<LeaderboardEntry> ReadEntries(const std::string& stored, std::string_view leaderboardId) {
  std::vector<LeaderboardEntry> entries;
  if (stored.empty()) return entries;
  // With exceptions turned off, a syntax error gives a discarded value, which the array check
  // below rejects.
  auto json = nlohmann::json::parse(stored, nullptr, false);
  if (!json.is_array()) {
    spdlog::error("The stored leaderboard is damaged; it starts again empty");
    return entries;
  }
  size_t unreadable = 0;
  for (const auto& item : json) {
    // For an item that is no object, end() stands for "not found", so the missing score makes it
    // unreadable. A score must be a whole number (12.5 is refused), but an entry without a player
    // is kept with an empty name.
    auto player = item.is_object() ? item.find("player") : item.end();
    auto score = item.is_object() ? item.find("score") : item.end();
    bool readable = score != item.end() && score->is_number_integer() && (player == item.end() || player->is_string());
    if (!readable) {
      ++unreadable;
      continue;
    }
    entries.push_back({player == item.end() ? "" : player->get<std::string>(), score->get<int64_t>()});
  }
  if (unreadable > 0) {
    spdlog::error("The stored leaderboard \"{}\" has {} damaged entries; they are left out", leaderboardId, unreadable);
  }
  return entries;
}

std::string WriteEntries(const std::vector<LeaderboardEntry>& entries) {
  nlohmann::json json = nlohmann::json::array();
  for (const auto& entry : entries) json.push_back({{"player", entry.player}, {"score", entry.score}});
  return json.dump();
}

// Milliseconds as a race time, "mm:ss:hh" as the game shows times.
std::string ShowScore(int64_t score, const std::string& format) {
  if (format != "milliseconds") return std::to_string(score);
  // The last digit is cut off, not rounded: 83456 ms gives 8345 hundredths, then 8345 / 6000 = 1,
  // 83 % 60 = 23 and 45, shown as "01:23:45". Minutes do not wrap into hours.
  const int64_t hundredths = score / 10;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hundredths / 6000),
                static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
  return text;
}

}  // namespace

GameService& GameService::Current() { return Engine::Current().System<GameService>(); }

void GameService::SetAvailableOnThisDevice(bool available) { AvailableOnThisDevice() = available; }

bool GameService::IsAvailable() const { return AvailableOnThisDevice() && Store::Current() != nullptr; }

std::string GameService::LocalUserDescription() const {
  if (!IsAuthenticated()) return {};
  return LocalUserName() + " (local player on this computer)";
}

// Both the availability check and the sign-in happen in the queued work, so IsAuthenticated does
// not change until the next BeginFrame has run it.
void GameService::Authenticate(Completion done) {
  Post([this, done = std::move(done)] {
    ServiceResult result;
    if (IsAvailable()) {
      signedIn_ = true;
      result.success = true;
    } else {
      result.error = "The game service is not available on this device";
    }
    if (done) done(result);
  });
}

void GameService::ShowLeaderboard(std::string_view leaderboardId, LeaderboardTimeScope,
                                  std::function<void(const std::string&)> closed) {
  if (!IsAuthenticated()) {
    // The refusal is queued too, so the callback does not run while the caller is still inside
    // this call.
    Post([closed = std::move(closed)] {
      if (closed) closed("The local player is not signed in");
    });
    return;
  }
  const auto& info = config_.LeaderboardFor(leaderboardId);
  ServiceDialog::Content content;
  const std::string& title = info.TitleIn(Device::DeviceLanguage());
  // A leaderboard without a title in the device's language shows its id instead.
  content.title = title.empty() ? std::string(leaderboardId) : title;
  const auto entries = Leaderboard(leaderboardId);
  for (size_t i = 0; i < entries.size(); ++i) {
    content.lines.push_back(std::to_string(i + 1) + ".  " + entries[i].player + "   " +
                            ShowScore(entries[i].score, info.format));
  }
  const ServiceTexts& texts = ServiceTexts::ForDevice();
  if (entries.empty()) content.lines.push_back(texts.noScores);
  content.buttons = {texts.closeButton};
  ServiceDialog::Open(std::move(content), [closed = std::move(closed)](const std::string&) {
    if (closed) closed("");
  });
}

// The score is in the store at once (a run that ends right after still keeps it); the answer
// comes on the next frame, as from a phone's service.
void GameService::ReportScore(std::string_view leaderboardId, int64_t score, Completion done) {
  ServiceResult result;
  if (IsAuthenticated()) {
    StoreScore(leaderboardId, score);
    result.success = true;
  } else {
    result.error = "The local player is not signed in";
  }
  Post([result, done = std::move(done)] {
    if (done) done(result);
  });
}

// Call this only when signed in: IsAuthenticated has then established that there is a current
// Store, and the pointer is not checked again here.
void GameService::StoreScore(std::string_view leaderboardId, int64_t score) {
  Store* store = Store::Current();
  const auto& info = config_.LeaderboardFor(leaderboardId);
  auto entries = Leaderboard(leaderboardId);
  entries.push_back({LocalUserName(), score});
  // The new score was added last and the sort is stable, so on a tie the older entry stays ahead.
  // With room for three, 90, 80, 70 and a new 70 keep the older 70 and drop the new one. Cutting
  // before sorting would drop the new score however good it was.
  std::stable_sort(entries.begin(), entries.end(), [&](const LeaderboardEntry& a, const LeaderboardEntry& b) {
    return info.lowerIsBetter ? a.score < b.score : a.score > b.score;
  });
  if (entries.size() > static_cast<size_t>(config_.leaderboardSize)) entries.resize(config_.leaderboardSize);
  store->SetString(LeaderboardKey(leaderboardId), WriteEntries(entries));
  store->Save();
}

// Needs no sign-in, only a store. The stored text is parsed again on each call, so keep the result
// when using it repeatedly.
std::vector<LeaderboardEntry> GameService::Leaderboard(std::string_view leaderboardId) const {
  Store* store = Store::Current();
  return store ? ReadEntries(store->GetString(LeaderboardKey(leaderboardId)), leaderboardId)
               : std::vector<LeaderboardEntry>{};
}

int GameService::AchievementSteps(std::string_view achievementId) const {
  auto it = config_.achievements.find(achievementId);
  return it == config_.achievements.end() ? 1 : it->second.steps;
}

void GameService::ReportAchievementProgress(std::string_view achievementId, double percent, Completion done) {
  ServiceResult result;
  if (IsAuthenticated()) {
    // Progress never goes back, and stops at complete.
    Store* store = Store::Current();
    // With 40 stored, a report of 25 keeps 40, and a report of 130 is clamped and stores 100.
    const float kept =
        std::max(store->GetFloat(AchievementKey(achievementId)), static_cast<float>(std::clamp(percent, 0.0, 100.0)));
    store->SetFloat(AchievementKey(achievementId), kept);
    store->Save();
    result.success = true;
  } else {
    result.error = "The local player is not signed in";
  }
  Post([result, done = std::move(done)] {
    if (done) done(result);
  });
}

double GameService::AchievementPercent(std::string_view achievementId) const {
  Store* store = Store::Current();
  return store ? store->GetFloat(AchievementKey(achievementId)) : 0.0;
}

// The queue is moved to a local list before it runs, because a completion may call Post, and
// growing the vector being looped over would invalidate the loop.
void GameService::BeginFrame() {
  // Completions queued by a completion wait for the next frame.
  auto due = std::move(pending_);
  // This has to come before the loop; clearing afterwards would throw away work posted by the
  // completions.
  pending_.clear();
  for (auto& work : due) work();
}

}  // namespace engine::services
