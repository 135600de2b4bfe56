/*
 * Passes sign-in, leaderboard, score and achievement requests to the current game service and runs
 * the store's review prompt. Callers reach the one shared component through Instance(), and Init
 * should come early, because scores and progress are dropped while nobody is signed in. The
 * service answers through callbacks, which only write to the log, so callers never learn the
 * outcome. The review prompt takes another path: a coroutine that waits frame by frame, started at
 * most once per stored flag.
 */
#include "services/MCGameServicesManager.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/services/GameService.h"
#include "platform/services/ReviewService.h"
#include "platform/services/ServiceDialog.h"
#include "platform/store/Store.h"

namespace moltarra {

MOLTARRA_COMPONENT(MCGameServicesManager);

engine::Ref<MCGameServicesManager> MCGameServicesManager::instance;

namespace {
const char* TrueFalse(bool value) { return value ? "True" : "False"; }
// Asks for the current service on each call, so nothing here holds on to one.
engine::services::GameService& Service() { return engine::services::GameService::Current(); }
}  // namespace

// Tries the stored reference, then a component already in the scene, and creates one only when
// both are missing. Callers such as ScoreClick use the result without a null check.
MCGameServicesManager* MCGameServicesManager::Instance() {
  if (!instance) instance = engine::FindComponent<MCGameServicesManager>(true);
  if (!instance) {
    engine::SceneObject* holder = engine::CreateObject("GameServices Manager");
    instance = holder->AddComponent<MCGameServicesManager>();
    // Only a holder created here is kept across scenes; a component found in a scene is left as it
    // is.
    engine::Engine::Current().KeepAcrossScenes(*holder);
  }
  return instance.Get();
}

void MCGameServicesManager::Describe(engine::Fields& f) {
  f.Op("Init", &MCGameServicesManager::Init)
      .Op("ShowLeaderboards", &MCGameServicesManager::ShowLeaderboards)
      .Op("AskForReview", &MCGameServicesManager::AskForReview);
}

// Sign-in starts only when the service is available and nobody is signed in, so a repeated call
// after a successful sign-in just logs the state. The callback captures nothing and so does not
// depend on this component still existing.
void MCGameServicesManager::Init() {
  spdlog::info("MCGameServicesManager isAvailable: {}", TrueFalse(IsAvailable()));
  spdlog::info("MCGameServicesManager isAuthenticated: {}", TrueFalse(IsAuthenticated()));
  if (!IsAvailable() || IsAuthenticated()) return;
  Service().Authenticate([](const engine::services::ServiceResult& result) {
    if (result.success) {
      spdlog::info("Sign-In Successfully");
      spdlog::info("Local User Details : {}", Service().LocalUserDescription());
    } else {
      spdlog::info("Sign-In Failed with error {}", result.error);
    }
  });
}

bool MCGameServicesManager::IsAvailable() const { return Service().IsAvailable(); }

bool MCGameServicesManager::IsAuthenticated() const { return Service().IsAuthenticated(); }

// The language name has to match exactly; any other value, such as "German" or "japanese", gets
// the English text.
MCGameServicesManager::AlertText MCGameServicesManager::LeaderboardAlert(std::string_view language) {
  if (language == "Japanese") return {"Game Centerは利用できません", "プレーヤーがサインインしていません"};
  if (language == "Turkish") return {"Game Center hatası", "Oyuncu giriş yapmadı"};
  return {"Game Center Unavailable", "Player is not signed in"};
}

void MCGameServicesManager::ShowLeaderboards() {
  if (IsAvailable() && IsAuthenticated()) {
    Service().ShowLeaderboard(kLeaderboard, engine::services::LeaderboardTimeScope::AllTime,
                              [](const std::string& error) {
                                spdlog::info("Leaderboard view dismissed.");
                                // Logged on every dismissal, whether or not there is an error
                                // text.
                                spdlog::info("Error= {}.", error);
                              });
    return;
  }
  AlertText text = LeaderboardAlert(engine::Device::DeviceLanguage());
  engine::services::ServiceDialog::Alert(text.title, text.message, "OK", [](const std::string& button) {
    spdlog::info("Alert dialog closed");
    spdlog::info("ButtonPressed={}", button);
  });
}

void MCGameServicesManager::ReportScore(int32_t score) { ReportScoreWithGlobalID(kLeaderboard, score); }

void MCGameServicesManager::ReportScoreWithGlobalID(const std::string& leaderboardGID, int32_t score) {
  if (!IsAvailable() || !IsAuthenticated()) return;
  // The callback takes copies of the ID and the score, because it may run after this method has
  // returned and the caller's string is gone.
  Service().ReportScore(leaderboardGID, static_cast<int64_t>(score),
                        [leaderboardGID, score](const engine::services::ServiceResult& result) {
                          if (result.success) {
                            spdlog::info("Request to report score to leaderboard with GID= {} finished successfully.",
                                         leaderboardGID);
                            spdlog::info("New score= {}.", score);
                          } else {
                            spdlog::info("Request to report score to leaderboard with GID= {} failed.", leaderboardGID);
                            spdlog::info("Error= {}.", result.error);
                          }
                        });
}

void MCGameServicesManager::ReportProgressWithGlobalID(const std::string& achievementGID, int32_t step) {
  if (!IsAvailable() || !IsAuthenticated()) return;
  // The cast comes before the division so that fractions survive: step 3 of 4 gives 0.75 and then
  // 75, where whole-number division would give 0.
  const double percentage = static_cast<double>(step) / Service().AchievementSteps(achievementGID) * 100.0;
  Service().ReportAchievementProgress(
      achievementGID, percentage, [achievementGID, percentage](const engine::services::ServiceResult& result) {
        if (result.success) {
          spdlog::info("Request to report progress of achievement with GID= {} finished successfully.", achievementGID);
          spdlog::info("Percentage completed= {}.", percentage);
        } else {
          spdlog::info("Request to report progress of achievement with GID= {} failed.", achievementGID);
          spdlog::info("Error= {}.", result.error);
        }
      });
}

void MCGameServicesManager::AskForReview() {
  engine::Store* store = engine::Store::Current();
  if (!store || store->GetInt("REVIEW", 0) != 0) return;
  StartRoutine(RequestStoreReview());
  // The flag is stored as soon as the routine has been started, not when the prompt succeeds, so a
  // failed request counts as the one attempt too. Save comes last so that it includes the flag.
  store->SetInt("REVIEW", 1);
  store->Save();
}

// The two requests must run in this order, since the launch needs the info delivered by the first.
// The service object is a local of the coroutine and so lives across the waits until both are
// done.
engine::Coroutine MCGameServicesManager::RequestStoreReview() {
  engine::services::ReviewService reviewManager;
  auto request = reviewManager.RequestReviewFlow();
  while (!request->done) co_await engine::NextFrame();
  if (!request->error.empty()) {
    spdlog::info("The store review could not be asked for: {}", request->error);
    co_return;
  }
  auto launch = reviewManager.LaunchReviewFlow(request->info);
  while (!launch->done) co_await engine::NextFrame();
}

}  // namespace moltarra
