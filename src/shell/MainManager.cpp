/*
 * Holds the state shared by title and race and turns the end of a race into a result card.
 * Completed and KnockedOut both pass through ShowResult, which stops the race, shows the card and
 * schedules HideLater. A replay opened from the card hides it and keeps it in cardUnderReplay_,
 * which also tells the other methods that a result is still pending. Restart then loads the scene
 * chosen by RestartScene.
 */
#include "shell/MainManager.h"

#include <spdlog/spdlog.h>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/resources/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Label2D.h"
#include "race/RaceManager.h"
#include "race/SoundManager.h"
#include "services/MCGameServicesManager.h"
#include "shell/ShellObjects.h"

namespace moltarra {

MOLTARRA_COMPONENT(MainManager);

engine::Ref<MainManager> MainManager::_instance;

// Uses the cached reference first, then a component already in the scenes, and creates one only
// when both fail. Only the created holder is marked here to survive scene changes.
MainManager* MainManager::Instance() {
  if (!_instance) _instance = engine::FindComponent<MainManager>(true);
  if (!_instance) {
    engine::SceneObject* holder = engine::CreateObject("Main Manager");
    _instance = holder->AddComponent<MainManager>();
    engine::Engine::Current().KeepAcrossScenes(*holder);
  }
  return _instance.Get();
}

void MainManager::Describe(engine::Fields& f) {
  f.Add("strScore", &MainManager::strScore)
      .Add("strBestScore", &MainManager::strBestScore)
      .Add("strShare", &MainManager::strShare)
      .Add("strShareKnockout", &MainManager::strShareKnockout)
      .Add("strKnockout", &MainManager::strKnockout)
      .Add("strCompleted", &MainManager::strCompleted)
      .Add("strLap", &MainManager::strLap)
      .Add("strPos", &MainManager::strPos)
      .Add("strTime", &MainManager::strTime)
      .Add("strBestTime", &MainManager::strBestTime)
      .Add("strWrongWay", &MainManager::strWrongWay)
      .Add("strGo", &MainManager::strGo)
      .Add("strTryAgain", &MainManager::strTryAgain)
      .Add("strYou", &MainManager::strYou)
      .Add("strNoVehicle", &MainManager::strNoVehicle)
      .Add("bForJapan", &MainManager::bForJapan)
      .Add("m_Black", &MainManager::m_Black)
      .Add("m_Title", &MainManager::m_Title)
      .Add("btnStart", &MainManager::btnStart)
      .Add("m_ScoreObject", &MainManager::m_ScoreObject)
      .Add("lblScore", &MainManager::lblScore)
      .Add("iScore", &MainManager::iScore)
      .Add("btnPause", &MainManager::btnPause)
      .Add("btnPlay", &MainManager::btnPlay)
      .Add("btnReplay", &MainManager::btnReplay)
      .Add("m_Endpopup", &MainManager::m_Endpopup)
      .Add("lblEndScore", &MainManager::lblEndScore)
      .Add("lblBestScore", &MainManager::lblBestScore)
      .Add("m_BestscoreObject", &MainManager::m_BestscoreObject)
      .Add("m_HighscoreObject", &MainManager::m_HighscoreObject)
      .Add("m_EndEffectObject", &MainManager::m_EndEffectObject)
      .Add("m_Settings", &MainManager::m_Settings)
      .Add("btnMore", &MainManager::btnMore)
      .Add("btnSettings", &MainManager::btnSettings)
      .Add("m_Canvas", &MainManager::m_Canvas)
      .Add("m_PlayerCamera", &MainManager::m_PlayerCamera)
      .Add("m_Menu", &MainManager::m_Menu)
      .Add("m_RaceManager", &MainManager::m_RaceManager)
      .Add("m_Minimap", &MainManager::m_Minimap)
      .Add("m_Next", &MainManager::m_Next)
      .Add("m_Prev", &MainManager::m_Prev)
      .Add("m_Sign", &MainManager::m_Sign)
      .Add("bMusic", &MainManager::bMusic)
      .Add("bSound", &MainManager::bSound)
      .Add("m_MusicSource", &MainManager::m_MusicSource)
      .Add("m_SoundSource", &MainManager::m_SoundSource)
      .Add("m_WinSound", &MainManager::m_WinSound)
      .Add("m_FailSound", &MainManager::m_FailSound)
      .Add("bRunning", &MainManager::bRunning)
      .Add("totalTimeCounter", &MainManager::totalTimeCounter)
      .Add("bestTimeCounter", &MainManager::bestTimeCounter)
      .Add("carIndex", &MainManager::carIndex)
      .Op("Completed", &MainManager::Completed)
      .Op("KnockedOut", &MainManager::KnockedOut)
      .Op("HideLater", &MainManager::HideLater)
      .Op("Restart", &MainManager::Restart);
}

void MainManager::OnStart() { MCGameServicesManager::Instance()->Init(); }

// The second test covers the replay, when the card itself is inactive. Without it, a late
// Completed or KnockedOut would put a second result on top of the first.
bool MainManager::ResultShowing() const { return (m_Endpopup && m_Endpopup->activeOwn()) || cardUnderReplay_; }

// What both results share: the race ends, the music stops, the result sound plays and
// the popup comes up over the race with its headline.
void MainManager::ShowResult(const engine::AudioClip& sound) {
  bRunning = false;
  if (engine::AudioSource* music = m_MusicSource.Get()) music->Stop();
  if (engine::AudioSource* effects = m_SoundSource.Get()) effects->PlayOnce(sound);
  SetShown({m_Endpopup}, true);
  // Runs by name, so HideLater has to stay listed in Describe. ShowReplay may be called in the
  // meantime, which HideLater allows for.
  CallLater("HideLater", 0.5f);
  // The high score label doubles as the headline of both results; each caller sets its text right
  // after this method returns.
  SetShown({m_HighscoreObject}, true);
  SetShown({m_Canvas, m_Minimap}, false);
}

void MainManager::Completed() {
  spdlog::info("Completed");
  // Checked before ShowResult, which activates the card and would make this test true for the very
  // call that opened it.
  if (ResultShowing()) return;
  ShowResult(m_WinSound);
  engine::ui::Label2D* headline = m_HighscoreObject ? m_HighscoreObject->GetComponent<engine::ui::Label2D>() : nullptr;
  if (headline) headline->SetText(strCompleted);
  SetShown({m_Sign}, false);
  SetShown({m_EndEffectObject}, true);
  ShowTime();
  MCGameServicesManager::Instance()->AskForReview();
}

// The race time, and either a new best time (stored and reported) or the best to beat.
void MainManager::ShowTime() {
  engine::SceneObject* scoreText = engine::Find("Label - Score Text");
  engine::ui::Label2D* scoreLabel = scoreText ? scoreText->GetComponent<engine::ui::Label2D>() : nullptr;
  if (scoreLabel) scoreLabel->SetText(strTime);
  if (lblEndScore) lblEndScore->SetText(RaceManager::FormatTime(totalTimeCounter));
  // A stored best of 0 means no record, so any time beats it. An equal time is not a new best and
  // takes the other branch.
  if (totalTimeCounter < bestTimeCounter || bestTimeCounter == 0) {
    if (scoreLabel) scoreLabel->SetText(strBestTime);
    // The score is reported in thousandths but keeps only hundredths of precision: 83.456 s gives
    // 8345 and is sent as 83450. The store keeps the full float.
    const int64_t hundredths = Hundredths(totalTimeCounter);
    spdlog::info("Submit score: {}", hundredths);
    MCGameServicesManager::Instance()->ReportScore(static_cast<int32_t>(hundredths * 10));
    if (engine::Store* store = engine::Store::Current()) {
      store->SetFloat("BESTTIME", totalTimeCounter);
      store->Save();
    }
  } else {
    SetShown({m_BestscoreObject}, true);
    if (lblBestScore) lblBestScore->SetText(strBestTime + RaceManager::FormatTime(bestTimeCounter));
  }
}

// Mirrors Completed for a lost race: no time is shown or compared with the best, the time field is
// emptied and the retry text takes the place of the score caption.
void MainManager::KnockedOut() {
  spdlog::info("KnockedOut");
  if (ResultShowing()) return;
  ShowResult(m_FailSound);
  engine::ui::Label2D* headline = m_HighscoreObject ? m_HighscoreObject->GetComponent<engine::ui::Label2D>() : nullptr;
  if (headline) headline->SetText(strKnockout);
  SetShown({m_EndEffectObject, m_BestscoreObject}, false);
  if (lblEndScore) lblEndScore->SetText("");
  if (engine::SceneObject* scoreText = engine::Find("Label - Score Text")) {
    if (auto* label = scoreText->GetComponent<engine::ui::Label2D>()) label->SetText(strTryAgain);
    // Sets a fixed local position rather than an offset, so a repeated call does not move the text
    // further.
    scoreText->node().SetLocalPosition({0, -50, 0});
  }
  SetShown({m_Sign}, true);
}

void MainManager::HideLater() {
  // When the replay was opened within the half second, the black layer stays hidden so that it
  // does not cover the replay; ShowReplay brings it up with the card.
  if (!cardUnderReplay_) SetShown({m_Black}, true);
  SetShown({btnPause, m_ScoreObject}, false);
}

// Opening works only while the card is active, so a second call with true finds it hidden and
// changes nothing. Closing without an open replay does nothing either.
void MainManager::ShowReplay(bool viewing) {
  if (viewing) {
    if (!m_Endpopup || !m_Endpopup->activeOwn()) return;
    // Has to be set before the card is hidden, so that ResultShowing stays true throughout.
    cardUnderReplay_ = m_Endpopup;
    SetShown({m_Endpopup, m_Black}, false);
    SetShown({m_Canvas}, true);
  } else if (cardUnderReplay_) {
    cardUnderReplay_.Reset();
    SetShown({m_Canvas}, false);
    SetShown({m_Endpopup, m_Black}, true);
  }
}

void MainManager::Restart() {
  spdlog::info("Restart Click");
  // Clears the running flag before the load, since this object can outlive the scene.
  bRunning = false;
  SoundManager::ApplyStoredVolume();
  engine::SceneManager::LoadScene(RestartScene());
}

// The race the player raced: a track scene from the garage starts its own race again; the
// title's race scene "Game" comes back to its title.
std::string MainManager::RestartScene() {
  const std::string& active = engine::SceneManager::activeSceneName();
  // Without a RaceManager, or with an empty scene name, the restart falls back to "Game".
  return RaceManager::Instance() && !active.empty() ? active : std::string("Game");
}

// Splits the time into minutes, seconds and hundredths and adds them up again: 83.456 s is 1, 23
// and 45, so 6000 + 2300 + 45 = 8345. The time must not be negative, because minutes round down
// while the other parts round towards zero.
int64_t MainManager::Hundredths(float time) {
  // Widening to double first keeps the product with 100 from being rounded to float precision
  // before it is cut off.
  const double t = time;
  const auto minutes = static_cast<int64_t>(std::floor(t / 60));
  const auto seconds = static_cast<int64_t>(t) % 60;
  const auto hundredths = static_cast<int64_t>(t * 100) % 100;
  return minutes * 6000 + seconds * 100 + hundredths;
}

}  // namespace moltarra
