#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/time/Coroutine.h"

namespace moltarra {

// The game's door to the platform's game service and the store's review prompt. Every
// call checks availability and sign-in first and quietly does nothing (or shows the
// localized alert) when the service cannot be used; nothing fails towards the game.
class MCGameServicesManager : public engine::Component {
 public:
  static constexpr const char* kLeaderboard = "Leaderboard";

  static MCGameServicesManager* Instance();

  static void Describe(engine::Fields& f);

  void Init();
  bool IsAvailable() const;
  bool IsAuthenticated() const;
  void ShowLeaderboards();
  void ReportScore(int32_t score);
  void ReportScoreWithGlobalID(const std::string& leaderboardGID, int32_t score);
  void ReportProgressWithGlobalID(const std::string& achievementGID, int32_t step);
  void AskForReview();
  engine::Coroutine RequestStoreReview();

  // The alert shown when the leaderboard cannot be, in the device's language.
  struct AlertText {
    std::string title;
    std::string message;
  };
  static AlertText LeaderboardAlert(std::string_view language);

 private:
  static engine::Ref<MCGameServicesManager> instance;
};

}  // namespace moltarra
