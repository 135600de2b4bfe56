/*
 * Checks how the shell's MainManager carries the player from the title through a race to its
 * result card. BuildTitle, from the TitleTest fixture, sets up the objects, and the tests then
 * call the click components and the shell's methods directly, without any pointer input. They
 * judge the outcome by which objects are shown, the time scale, the volume, the label texts, the
 * log and the store. A stored value that the shell reads during set-up, such as BESTTIME, has to
 * be in the store before BuildTitle runs.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Node.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/services/GameService.h"
#include "platform/store/Store.h"
#include "race/SoundManager.h"
#include "services/MCGameServicesManager.h"
#include "shell/PauseClick.h"
#include "shell/ResumeClick.h"
#include "shell/SettingsClick.h"
#include "shell/SettingsCloseClick.h"
#include "shell/StartClick.h"
#include "support/LogCapture.h"
#include "support/TitleFixture.h"

namespace {

using moltarra::MainManager;

class TitleFlowTest : public testing_support::TitleTest {};

TEST_F(TitleFlowTest, SetUpBindsEveryObjectAndShowsOnlyTheTitle) {
  store().SetFloat("BESTTIME", 91.5f);
  BuildTitle();
  EXPECT_EQ(shell->bestTimeCounter, 91.5f);
  EXPECT_EQ(shell->m_RaceManager.Get(), race);
  EXPECT_EQ(shell->m_MusicSource.Get(), music);
  EXPECT_EQ(shell->m_SoundSource.Get(), effects);
  for (auto* shown : {&shell->m_Title, &shell->btnStart, &shell->btnMore, &shell->btnSettings, &shell->m_Next,
                      &shell->m_Prev, &shell->m_Menu}) {
    EXPECT_TRUE(Shown(*shown)) << (*shown)->name();
  }
  for (auto* hidden :
       {&shell->m_Settings, &shell->m_Endpopup, &shell->m_Black, &shell->m_Canvas, &shell->m_PlayerCamera,
        &shell->m_Minimap, &shell->btnPause, &shell->btnPlay, &shell->btnReplay, &shell->m_ScoreObject,
        &shell->m_HighscoreObject, &shell->m_BestscoreObject, &shell->m_EndEffectObject}) {
    // A handle that was never bound stops the test here, because a missing object is not the same
    // as a hidden one and the next line reads its name.
    ASSERT_TRUE(*hidden) << "not bound";
    EXPECT_FALSE(Shown(*hidden)) << (*hidden)->name();
  }
  EXPECT_EQ(shell->lblScore->text, "SCORE: 0");
  EXPECT_EQ(shell->lblEndScore->text, "0");
  EXPECT_EQ(shell->carIndex, 0);
}

// carIndex runs from 0 to 4 and wraps at both ends: Prev from 0 gives 4, Next from 4 gives 0. The
// texture names count from 1, so index 4 goes with biker_t05 and vexl-t5, and index 0 with
// vexl-t1.
TEST_F(TitleFlowTest, NextAndPrevGoRoundTheFiveLooks) {
  BuildTitle();
  // A material without a texture reads as "none", so a missing look fails as a text comparison
  // instead of a null access.
  auto lookOf = [](const char* name) {
    auto* renderer = engine::Find(name)->GetComponent<engine::Renderer>();
    const auto& texture = renderer->material(0)->texture;
    return texture ? texture->name() : std::string("none");
  };
  // The art is optional: if either texture cannot be loaded, only the index is checked and the
  // names are skipped.
  const bool haveLooks = engine::Texture::TryLoad("biker_t05") && engine::Texture::TryLoad("vexl-t5");
  script->Prev();
  EXPECT_EQ(shell->carIndex, 4);
  if (haveLooks) {
    EXPECT_NE(lookOf("biker_menu").find("biker_t05"), std::string::npos);
    EXPECT_NE(lookOf("bike_menu").find("vexl-t5"), std::string::npos);
  }
  script->Next();
  EXPECT_EQ(shell->carIndex, 0);
  if (haveLooks) {
    EXPECT_NE(lookOf("bike_menu").find("vexl-t1"), std::string::npos);
  }
  for (int i = 0; i < 4; ++i) script->Next();
  EXPECT_EQ(shell->carIndex, 4);
  script->Next();
  EXPECT_EQ(shell->carIndex, 0);
}

TEST_F(TitleFlowTest, StartPauseResumeAndSettingsSwitchWhatIsShown) {
  BuildTitle();
  auto* start = shell->btnStart->AddComponent<moltarra::StartClick>();
  auto* pause = shell->btnPause->AddComponent<moltarra::PauseClick>();
  auto* resume = shell->btnPlay->AddComponent<moltarra::ResumeClick>();
  auto* settings = shell->btnSettings->AddComponent<moltarra::SettingsClick>();
  auto* close = shell->m_Settings->AddComponent<moltarra::SettingsCloseClick>();

  settings->OnClick();
  EXPECT_TRUE(Shown(shell->m_Settings));
  EXPECT_TRUE(Shown(shell->m_Black));
  EXPECT_FALSE(Shown(shell->m_Title));
  EXPECT_FALSE(Shown(shell->m_Next));
  close->OnClick();
  EXPECT_FALSE(Shown(shell->m_Settings));
  EXPECT_TRUE(Shown(shell->m_Title));
  EXPECT_TRUE(Shown(shell->m_Prev));

  // Time is stopped by hand first, so the scale of 1 checked below can only come from StartClick.
  engine().time().SetTimeScale(0);
  start->OnClick();
  EXPECT_TRUE(shell->bRunning);
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  EXPECT_FALSE(Shown(shell->m_Menu));
  EXPECT_FALSE(Shown(shell->m_Title));
  EXPECT_TRUE(Shown(shell->m_Canvas));
  EXPECT_TRUE(Shown(shell->m_PlayerCamera));
  EXPECT_TRUE(Shown(shell->btnPause));
  EXPECT_TRUE(shell->m_Canvas->activeInTree());
  EXPECT_FALSE(hudPause->activeInTree()) << "the HUD's pause button would show under the title flow's";

  pause->OnClick();
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  EXPECT_EQ(engine::AudioSystem::Current().volume(), 0.0f);
  EXPECT_TRUE(race->racePaused);
  EXPECT_TRUE(Shown(shell->btnPlay));
  EXPECT_TRUE(Shown(shell->btnReplay));
  EXPECT_FALSE(Shown(shell->m_Canvas));
  EXPECT_FALSE(Shown(shell->btnPause));
  // Resuming has to undo time scale, volume and racePaused together; one left behind would give a
  // race that looks resumed but is frozen, silent or still marked as paused.
  resume->OnClick();
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  EXPECT_EQ(engine::AudioSystem::Current().volume(), 1.0f);
  EXPECT_FALSE(race->racePaused);
  EXPECT_FALSE(Shown(shell->m_Black));
  EXPECT_TRUE(Shown(shell->m_Canvas));
}

// The volume the player set in the garage holds from the game's start, and the pause, the
// resume and a restart come back to it rather than to full volume.
TEST_F(TitleFlowTest, ThePlayersVolumeHoldsFromTheStartAndAfterPauseAndRestart) {
  // 0.4 is neither silence nor full volume, so a step that put the volume back to a fixed 1 would
  // fail the checks below.
  store().SetFloat("Sound", 0.4f);
  moltarra::SoundManager::ApplyStoredVolume();  // as the game's start does
  EXPECT_FLOAT_EQ(engine::AudioSystem::Current().volume(), 0.4f);
  BuildTitle();
  auto* start = shell->btnStart->AddComponent<moltarra::StartClick>();
  auto* pause = shell->btnPause->AddComponent<moltarra::PauseClick>();
  auto* resume = shell->btnPlay->AddComponent<moltarra::ResumeClick>();
  start->OnClick();
  EXPECT_FLOAT_EQ(engine::AudioSystem::Current().volume(), 0.4f);
  pause->OnClick();
  EXPECT_EQ(engine::AudioSystem::Current().volume(), 0.0f);
  resume->OnClick();
  EXPECT_FLOAT_EQ(engine::AudioSystem::Current().volume(), 0.4f);
  // The second pause drops the volume to 0 again, so the 0.4 after Restart is Restart's own work
  // and not left over from the resume.
  pause->OnClick();
  shell->Restart();
  EXPECT_FLOAT_EQ(engine::AudioSystem::Current().volume(), 0.4f);

  store().Remove("Sound");
  moltarra::SoundManager::ApplyStoredVolume();
  EXPECT_EQ(engine::AudioSystem::Current().volume(), 1.0f) << "never set: full volume";
}

// 83.456 s is 1 minute, 23 seconds and 45 whole hundredths: 6000 + 2300 + 45 = 8345, where
// rounding would give 8346. In the same way 59.999 s stays at 5999 and does not become a full
// minute.
TEST_F(TitleFlowTest, HundredthsAreTruncatedPartByPart) {
  struct Case {
    float seconds;
    int64_t hundredths;
  };
  for (Case c : {Case{83.456f, 8345}, Case{0.0f, 0}, Case{59.999f, 5999}, Case{60.0f, 6000}, Case{125.5f, 12550}}) {
    EXPECT_EQ(MainManager::Hundredths(c.seconds), c.hundredths) << c.seconds;
  }
}

class ResultTest : public testing_support::TitleTest {
 protected:
  // Ends a race without running one: the running flag and the clock are set by hand before
  // Completed is called. The flag matters, as a race that has already ended in a knockout can no
  // longer be completed.
  void Finish(float seconds) {
    shell->bRunning = true;
    shell->totalTimeCounter = seconds;
    shell->Completed();
  }
  testing_support::LogCapture log;
};

TEST_F(ResultTest, FirstFinishIsANewBestStoredAndReportedInMilliseconds) {
  BuildTitle();
  Frames(2);  // the game service signs the local player in
  ASSERT_TRUE(moltarra::MCGameServicesManager::Instance()->IsAuthenticated());
  Finish(83.456f);
  EXPECT_FALSE(shell->bRunning);
  EXPECT_TRUE(Shown(shell->m_Endpopup));
  EXPECT_EQ(LabelText("Label - Highscore"), "YOU WIN!");
  EXPECT_EQ(LabelText("Label - Score Text"), "BEST TIME: ");
  EXPECT_EQ(shell->lblEndScore->text, "01:23:45");
  EXPECT_TRUE(Shown(shell->m_EndEffectObject));
  EXPECT_FALSE(Shown(shell->m_Canvas));
  // One finish appears in three precisions: the log has the whole hundredths, 8345, the
  // leaderboard gets ten times that, 83450 milliseconds, and the store keeps the untruncated
  // 83.456.
  EXPECT_TRUE(log.Contains("Submit score: 8345"));
  EXPECT_FLOAT_EQ(store().GetFloat("BESTTIME"), 83.456f);
  Frames(1);
  auto board = engine::services::GameService::Current().Leaderboard("Leaderboard");
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].score, 83450);
  EXPECT_TRUE(log.Contains("New score= 83450."));

  // Half a second later the veil comes up and the pause button goes.
  EXPECT_FALSE(Shown(shell->m_Black));
  Seconds(0.55);
  EXPECT_TRUE(Shown(shell->m_Black));
  EXPECT_FALSE(Shown(shell->btnPause));

  // A knockout after the finish changes nothing.
  shell->KnockedOut();
  EXPECT_EQ(LabelText("Label - Highscore"), "YOU WIN!");
}

TEST_F(ResultTest, ATimeEqualToTheBestShowsTheBestAndReportsNothing) {
  // A float holds 80 exactly, so the two times really are equal. A best has to be beaten, not just
  // matched, before it is stored and reported again.
  store().SetFloat("BESTTIME", 80.0f);
  BuildTitle();
  Frames(2);
  Finish(80.0f);
  EXPECT_EQ(LabelText("Label - Score Text"), "Time: ");
  EXPECT_TRUE(Shown(shell->m_BestscoreObject));
  EXPECT_EQ(shell->lblBestScore->text, "BEST TIME: 01:20:00");
  EXPECT_FALSE(log.Contains("Submit score"));
  EXPECT_FLOAT_EQ(store().GetFloat("BESTTIME"), 80.0f);
}

TEST_F(ResultTest, KnockoutSaysTryAgainAndShowsTheSign) {
  BuildTitle("Turkish");
  shell->bRunning = true;
  shell->KnockedOut();
  EXPECT_FALSE(shell->bRunning);
  EXPECT_EQ(LabelText("Label - Highscore"), "ELENDIN!");
  EXPECT_EQ(LabelText("Label - Score Text"), "Tekrar Dene!");
  EXPECT_EQ(engine::Find("Label - Score Text")->node().localPosition(), glm::vec3(0, -50, 0));
  EXPECT_EQ(shell->lblEndScore->text, "");
  EXPECT_TRUE(Shown(shell->m_Sign));
  EXPECT_FALSE(Shown(shell->m_EndEffectObject));
  // REVIEW is written after a completed race, so a knockout must leave the key out of the store.
  EXPECT_FALSE(store().Has("REVIEW"));
  // With no best stored yet, 50 s would be a new one. The missing BESTTIME therefore shows that
  // Completed does nothing after a knockout.
  shell->totalTimeCounter = 50;
  shell->Completed();
  EXPECT_EQ(LabelText("Label - Highscore"), "ELENDIN!");
  EXPECT_FALSE(store().Has("BESTTIME"));
}

TEST_F(ResultTest, RestartWhilePausedGivesTheSoundBackAndKeepsTimeStopped) {
  BuildTitle();
  // Time scale and volume are set to what PauseClick leaves behind. Restart brings back the
  // volume, which is 1 because no Sound value has been set here, but it leaves time stopped;
  // StartClick is what sets the scale to 1 again.
  engine().time().SetTimeScale(0);
  engine::AudioSystem::Current().SetVolume(0);
  shell->bRunning = true;
  shell->Restart();
  EXPECT_TRUE(log.Contains("Restart Click"));
  EXPECT_FALSE(shell->bRunning);
  EXPECT_EQ(engine::AudioSystem::Current().volume(), 1.0f);
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
}

}  // namespace
