/*
 * Drives the game's service manager against the engine's game service and checks sign-in, scores,
 * achievements, the review request and the words on the dialogs. Sign-in and reports finish a
 * frame or more after the call, so the tests run frames before they look at the result. Results
 * are read from the service's boards, the store, the log and the list of dialogs now showing,
 * which tests also answer by pressing buttons by their label.
 */
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/services/GameService.h"
#include "platform/services/ServiceDialog.h"
#include "platform/services/ServiceTexts.h"
#include "platform/services/ServicesConfig.h"
#include "platform/store/Store.h"
#include "platform/ui/Label2D.h"
#include "services/MCGameServicesManager.h"
#include "services/ScoreClick.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::services::GameService;
using engine::services::ServiceDialog;
using moltarra::MCGameServicesManager;

class GameServicesTest : public testing_support::EngineTest {
 protected:
  // Availability and language are static settings that outlive a test, so they are put back here
  // for the next one, even when an assertion has ended the test early.
  ~GameServicesTest() override {
    GameService::SetAvailableOnThisDevice(true);
    engine::Device::SetLanguageOverride("");
  }
  // Signing in completes after Init returns, so a frame is run before the manager is handed out.
  MCGameServicesManager* SignedIn() {
    MCGameServicesManager* services = MCGameServicesManager::Instance();
    services->Init();
    Frames(1);
    return services;
  }
  testing_support::LogCapture log;
};

TEST_F(GameServicesTest, InitSignsTheLocalPlayerInOnce) {
  MCGameServicesManager* services = MCGameServicesManager::Instance();
  EXPECT_EQ(services->object().name(), "GameServices Manager");
  EXPECT_EQ(MCGameServicesManager::Instance(), services);
  services->Init();
  EXPECT_TRUE(log.Contains("MCGameServicesManager isAvailable: True"));
  // Init logs the state before the sign-in has finished, hence False here and a signed-in player
  // one frame later.
  EXPECT_TRUE(log.Contains("MCGameServicesManager isAuthenticated: False"));
  Frames(1);
  EXPECT_TRUE(services->IsAuthenticated());
  EXPECT_TRUE(log.Contains("Sign-In Successfully"));
  EXPECT_TRUE(log.Contains("Local User Details : "));
  // A repeated Init on a signed-in player must not sign in again, which the count below proves.
  services->Init();
  EXPECT_EQ(log.CountOf("Sign-In Successfully"), 1);
}

TEST_F(GameServicesTest, ScoresKeepTheBestTimesFirst) {
  MCGameServicesManager* services = SignedIn();
  // Reported out of order, so that the board has to sort them. Scores are race times, so the
  // lowest comes first.
  for (int score : {90000, 83450, 120000}) services->ReportScore(score);
  Frames(1);
  auto board = GameService::Current().Leaderboard("Leaderboard");
  ASSERT_EQ(board.size(), 3u);
  EXPECT_EQ(board[0].score, 83450);
  EXPECT_EQ(board[2].score, 120000);
  EXPECT_TRUE(log.Contains("Request to report score to leaderboard with GID= Leaderboard finished successfully."));
}

TEST_F(GameServicesTest, DamagedStoredEntriesAreLeftOutWithOneLine) {
  engine::Store::Current()->SetString(
      "GameService.Leaderboard.Leaderboard",
      R"([{"player": 5, "score": 1}, {"player": "Ada", "score": 2}, "x", {"score": "fast"}, {"score": 3}])");
  auto board = GameService::Current().Leaderboard("Leaderboard");
  // Three of the five entries are dropped: a player that is a number, a bare string, and a score
  // that is text. Ada's entry stays, and so does the last one, as a missing player name is not
  // damage.
  ASSERT_EQ(board.size(), 2u);
  EXPECT_EQ(board[0].player, "Ada");
  EXPECT_EQ(board[1].score, 3);
  // Three damaged entries still make a single error line, which carries their count.
  EXPECT_EQ(log.CountOf("[error]"), 1) << log.text();
  EXPECT_TRUE(log.Contains("The stored leaderboard \"Leaderboard\" has 3 damaged entries")) << log.text();
}

TEST_F(GameServicesTest, AScoreWhileSignedOutIsDroppedNotKept) {
  MCGameServicesManager* services = MCGameServicesManager::Instance();
  // Reported before Init, while nobody is signed in.
  services->ReportScore(83450);
  Frames(1);
  services->Init();
  // Gives a queued score time to arrive after the sign-in, so the empty board shows that it was
  // dropped.
  Frames(2);
  ASSERT_TRUE(services->IsAuthenticated());
  EXPECT_TRUE(GameService::Current().Leaderboard("Leaderboard").empty());
}

TEST_F(GameServicesTest, AchievementStepsBecomeAPercentage) {
  MCGameServicesManager* services = SignedIn();
  services->ReportProgressWithGlobalID("TenRaces", 3);
  Frames(1);
  // The manager is given steps and the service stores percent: 3 steps become 30, so each step of
  // this achievement is worth 10.
  EXPECT_DOUBLE_EQ(GameService::Current().AchievementPercent("TenRaces"), 30.0);
  EXPECT_TRUE(log.Contains("Percentage completed= 30."));
}

TEST_F(GameServicesTest, WithoutTheServiceNothingIsReportedOrSignedIn) {
  // Switched off before Init, so that the whole sequence runs without the service.
  GameService::SetAvailableOnThisDevice(false);
  MCGameServicesManager* services = MCGameServicesManager::Instance();
  services->Init();
  services->ReportScore(1000);
  services->ReportProgressWithGlobalID("TenRaces", 3);
  Frames(2);
  EXPECT_TRUE(log.Contains("MCGameServicesManager isAvailable: False"));
  EXPECT_FALSE(services->IsAuthenticated());
  EXPECT_FALSE(log.Contains("Sign-In"));
  EXPECT_TRUE(GameService::Current().Leaderboard("Leaderboard").empty());
  EXPECT_EQ(GameService::Current().AchievementPercent("TenRaces"), 0.0);
}

TEST_F(GameServicesTest, TheLeaderboardAlertSpeaksTheDevicesLanguage) {
  struct Case {
    const char* language;
    const char* title;
    const char* message;
  };
  // French has no words of its own here and gets the English ones.
  for (Case c : {Case{"English", "Game Center Unavailable", "Player is not signed in"},
                 Case{"French", "Game Center Unavailable", "Player is not signed in"},
                 Case{"Japanese", "Game Centerは利用できません", "プレーヤーがサインインしていません"},
                 Case{"Turkish", "Game Center hatası", "Oyuncu giriş yapmadı"}}) {
    auto text = MCGameServicesManager::LeaderboardAlert(c.language);
    EXPECT_EQ(text.title, c.title) << c.language;
    EXPECT_EQ(text.message, c.message) << c.language;
  }
}

TEST_F(GameServicesTest, TheScoreButtonSignedOutShowsTheAlertWithOneButton) {
  engine::Device::SetLanguageOverride("Turkish");
  // With the service unavailable the player cannot be signed in, so the click leads to the alert
  // and not to the board.
  GameService::SetAvailableOnThisDevice(false);
  auto* button = engine::CreateObject("btn_score")->AddComponent<moltarra::ScoreClick>();
  Frames(1);
  button->OnClick();
  EXPECT_TRUE(log.Contains("Score Click"));
  auto showing = ServiceDialog::Showing();
  ASSERT_EQ(showing.size(), 1u);
  EXPECT_EQ(showing[0]->content().title, "Game Center hatası");
  ASSERT_EQ(showing[0]->content().lines.size(), 1u);
  EXPECT_EQ(showing[0]->content().lines[0], "Oyuncu giriş yapmadı");
  ASSERT_EQ(showing[0]->content().buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(showing[0]->Press("OK"));
  // The pressed dialog leaves the list only after a frame.
  Frames(1);
  EXPECT_TRUE(ServiceDialog::Showing().empty());
  EXPECT_TRUE(log.Contains("Alert dialog closed"));
  EXPECT_TRUE(log.Contains("ButtonPressed=OK"));
}

TEST_F(GameServicesTest, TheLeaderboardSignedInListsTheTimesAndCloses) {
  MCGameServicesManager* services = SignedIn();
  services->ReportScore(83450);
  Frames(1);
  services->ShowLeaderboards();
  auto showing = ServiceDialog::Showing();
  ASSERT_EQ(showing.size(), 1u);
  ASSERT_FALSE(showing[0]->content().lines.empty());
  // The score is in milliseconds: 83450 is 83.45 s, or 1 minute, 23 seconds and 45 hundredths. The
  // text is searched for within the line, as the line may hold more than the time.
  EXPECT_NE(showing[0]->content().lines[0].find("01:23:45"), std::string::npos);
  showing[0]->Press("Close");
  EXPECT_TRUE(log.Contains("Leaderboard view dismissed."));
}

TEST_F(GameServicesTest, TheReviewIsAskedForOnlyOnce) {
  MCGameServicesManager* services = SignedIn();
  services->AskForReview();
  // The mark is stored as soon as the request is made, before any card shows, so an unanswered
  // card still counts as asked.
  EXPECT_EQ(store().GetInt("REVIEW"), 1);
  Frames(3);
  auto showing = ServiceDialog::Showing();
  ASSERT_EQ(showing.size(), 1u);
  EXPECT_EQ(showing[0]->content().buttons.front(), "Rate now");
  showing[0]->Press("Rate now");
  EXPECT_FALSE(engine::Device::lastOpenedWebAddress().empty());
  Frames(1);
  services->AskForReview();
  // Runs as many frames as the first card needed to appear, so an empty list means that no second
  // card is coming.
  Frames(3);
  EXPECT_TRUE(ServiceDialog::Showing().empty());
}

// The store's review card and the leaderboard view are the phone's own screens: they speak
// the device's language, and the rate button does its work in every language.
TEST_F(GameServicesTest, TheServicesOwnScreensSpeakTheDevicesLanguage) {
  struct Case {
    const char* language;
    const char* reviewTitle;
    const char* rate;
    const char* later;
    const char* boardTitle;
    const char* noScores;
    const char* close;
  };
  for (Case c : {Case{"French", "Enjoying Moltarra?", "Rate now", "Not now", "Best race time",
                      "No scores yet: finish a race!", "Close"},
                 Case{"Japanese", "Moltarraを楽しんでいますか？", "評価する", "今はしない", "ベストレースタイム",
                      "まだ記録がありません。レースを完走しよう！", "閉じる"},
                 Case{"Turkish", "Moltarra'yı beğendin mi?", "Şimdi puan ver", "Şimdi değil", "En iyi yarış süresi",
                      "Henüz skor yok: bir yarış bitir!", "Kapat"}}) {
    SCOPED_TRACE(c.language);
    engine::Device::SetLanguageOverride(c.language);
    // Clears the mark left by the previous language, or the review would be asked for only in the
    // first round.
    store().SetInt("REVIEW", 0);
    // Emptied for each language, so the address line found below belongs to this round's button.
    log.Clear();
    MCGameServicesManager* services = SignedIn();
    services->ShowLeaderboards();
    auto showing = ServiceDialog::Showing();
    ASSERT_EQ(showing.size(), 1u);
    EXPECT_EQ(showing[0]->content().title, c.boardTitle);
    EXPECT_EQ(showing[0]->content().lines, std::vector<std::string>{c.noScores});
    EXPECT_EQ(showing[0]->content().buttons, std::vector<std::string>{c.close});
    EXPECT_TRUE(showing[0]->Press(c.close));
    // Lets the leaderboard close first, so that the review card is the only dialog in the list.
    Frames(1);

    services->AskForReview();
    Frames(3);
    showing = ServiceDialog::Showing();
    ASSERT_EQ(showing.size(), 1u);
    EXPECT_EQ(showing[0]->content().title, c.reviewTitle);
    EXPECT_EQ(showing[0]->content().buttons, (std::vector<std::string>{c.rate, c.later}));
    // Every word of the side card stays inside the 300-wide card (the Japanese title did not).
    for (engine::ui::Label2D* label : showing[0]->object().FindAllInChildren<engine::ui::Label2D>()) {
      // A limit of 268 leaves 32 of the card's width free beside the text.
      EXPECT_LE(label->naturalSize().x, 268) << label->text;
    }
    EXPECT_TRUE(showing[0]->Press(c.rate));
    EXPECT_TRUE(log.Contains("Open URL: " + GameService::Current().config().storeAddress));
    Frames(1);
    EXPECT_TRUE(ServiceDialog::Showing().empty());
  }
}

// The words of the service's screens are the game's, from its service settings: a language
// takes what it has of its own, then the game's English, then the engine's plain words.
TEST(ServiceTextsTest, TheGamesWordsComeFirstAndTheEnginesOwnFillTheGaps) {
  engine::services::ServicesConfig config;
  // With no settings at all, the engine's own words are used.
  EXPECT_EQ(engine::services::ServiceTexts::For(config, "Japanese").reviewTitle, "Enjoying the game?");
  config.screens["English"].reviewTitle = "Enjoying the race?";
  config.screens["English"].noScores = "No times yet";
  config.screens["Japanese"].reviewTitle = "レースを楽しんでいますか？";
  config.screens["Japanese"].reviewLines = {"一行"};
  const struct {
    const char* language;
    const char* title;
    const char* noScores;
    std::vector<std::string> lines;
  } cases[] = {{"Japanese", "レースを楽しんでいますか？", "No times yet", {"一行"}},
               {"Turkish", "Enjoying the race?", "No times yet", {"A rating in the store", "helps a lot."}}};
  for (const auto& c : cases) {
    const engine::services::ServiceTexts texts = engine::services::ServiceTexts::For(config, c.language);
    EXPECT_EQ(texts.reviewTitle, c.title) << c.language;
    EXPECT_EQ(texts.noScores, c.noScores) << c.language;
    EXPECT_EQ(texts.reviewLines, c.lines) << c.language;
    // No language sets this button, so the engine's word appears in each case.
    EXPECT_EQ(texts.rateButton, "Rate now") << c.language;
  }
}

TEST_F(GameServicesTest, AReviewRequestThatFailsEndsQuietlyAndIsNotAskedAgain) {
  GameService::SetAvailableOnThisDevice(false);
  MCGameServicesManager* services = MCGameServicesManager::Instance();
  services->AskForReview();
  Frames(3);
  EXPECT_TRUE(ServiceDialog::Showing().empty());
  // The mark is stored although no card was shown, so a failed request uses up the one chance to
  // ask.
  EXPECT_EQ(store().GetInt("REVIEW"), 1);
}

}  // namespace
