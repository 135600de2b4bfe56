#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/services/ServicesConfig.h"

namespace engine::services {

// The outcome of a service request, handed to its completion.
struct ServiceResult {
  bool success = false;
  std::string error;  // empty on success
};

struct LeaderboardEntry {
  std::string player;
  int64_t score = 0;
};

enum class LeaderboardTimeScope { Today, Week, AllTime };

// The game service of a desktop: one local player (the computer's user), leaderboards
// and achievement progress kept in the settings store, and the leaderboard shown in an
// in-game overlay. Requests answer through completions on the main loop, at the start of
// the next frame, as a phone's service does. Switched off for the whole process with
// SetAvailableOnThisDevice(false) (--no-game-services): then nothing can be used.
class GameService : public EngineSystem {
 public:
  using Completion = std::function<void(const ServiceResult&)>;

  static GameService& Current();
  static void SetAvailableOnThisDevice(bool available);

  bool IsAvailable() const;
  bool IsAuthenticated() const { return IsAvailable() && signedIn_; }
  // "Name (id)" of the local player, empty when nobody is signed in.
  std::string LocalUserDescription() const;

  void Authenticate(Completion done);
  // Opens the overlay; `closed` runs when the player closes it (error text empty).
  void ShowLeaderboard(std::string_view leaderboardId, LeaderboardTimeScope scope,
                       std::function<void(const std::string& error)> closed);
  void ReportScore(std::string_view leaderboardId, int64_t score, Completion done);
  // Steps needed to complete an achievement (from the service configuration; 1 when unknown).
  int AchievementSteps(std::string_view achievementId) const;
  void ReportAchievementProgress(std::string_view achievementId, double percent, Completion done);

  // What the store holds, best first.
  std::vector<LeaderboardEntry> Leaderboard(std::string_view leaderboardId) const;
  double AchievementPercent(std::string_view achievementId) const;

  const ServicesConfig& config() const { return config_; }
  // Runs work at the start of the next frame, where the services' answers arrive.
  void Post(std::function<void()> work) { pending_.push_back(std::move(work)); }

  void BeginFrame() override;

 private:
  void StoreScore(std::string_view leaderboardId, int64_t score);

  ServicesConfig config_ = ServicesConfig::Load();
  bool signedIn_ = false;
  std::vector<std::function<void()>> pending_;
};

}  // namespace engine::services
