#pragma once
#include <cstdint>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine {
class AudioSource;
namespace ui {
class Label2D;
}
}  // namespace engine

namespace moltarra {

class RaceManager;

// The shell's singleton: the state the shell and the race share, for the whole run.
// Found in the loaded scenes or made on first use by Instance().
class MainManager : public engine::Component {
 public:
  static MainManager* Instance();

  static void Describe(engine::Fields& f);

  // Signs in to the game services.
  void OnStart() override;

  // The result of a finished race and of a knockout; the first to arrive is shown.
  void Completed();
  void KnockedOut();
  // The second half of either result, half a second later.
  void HideLater();
  // Back to the title: the scene "Game" loads again.
  void Restart();
  // The scene a restart loads.
  static std::string RestartScene();
  // The replay opened from the result card plays over the whole screen with the HUD's
  // replay panel; when it closes, the card comes back.
  void ShowReplay(bool viewing);

  // The race time in hundredths of a second, each part truncated: 83.456 s gives 8345.
  static int64_t Hundredths(float time);

  // Localized texts.
  std::string strScore, strBestScore, strShare, strKnockout, strCompleted, strLap, strPos, strTime, strBestTime,
      strWrongWay, strGo, strTryAgain, strYou;
  std::string strShareKnockout;  // the share sentence after a knockout: the race was not completed
  std::string strNoVehicle;      // told on the race screen when the stored vehicle cannot be raced
  bool bForJapan = false;

  // The title scene's objects, bound by name by the title set-up.
  engine::Ref<engine::SceneObject> m_Black;
  engine::Ref<engine::SceneObject> m_Title;
  engine::Ref<engine::SceneObject> btnStart;
  engine::Ref<engine::SceneObject> m_ScoreObject;
  engine::Ref<engine::ui::Label2D> lblScore;
  int64_t iScore = 0;
  engine::Ref<engine::SceneObject> btnPause;
  engine::Ref<engine::SceneObject> btnPlay;
  engine::Ref<engine::SceneObject> btnReplay;
  engine::Ref<engine::SceneObject> m_Endpopup;
  engine::Ref<engine::ui::Label2D> lblEndScore;
  engine::Ref<engine::ui::Label2D> lblBestScore;
  engine::Ref<engine::SceneObject> m_BestscoreObject;
  engine::Ref<engine::SceneObject> m_HighscoreObject;
  engine::Ref<engine::SceneObject> m_EndEffectObject;
  engine::Ref<engine::SceneObject> m_Settings;
  engine::Ref<engine::SceneObject> btnMore;
  engine::Ref<engine::SceneObject> btnSettings;
  engine::Ref<engine::SceneObject> m_Canvas;
  engine::Ref<engine::SceneObject> m_PlayerCamera;
  engine::Ref<engine::SceneObject> m_Menu;
  engine::Ref<RaceManager> m_RaceManager;
  engine::Ref<engine::SceneObject> m_Minimap;
  engine::Ref<engine::SceneObject> m_Next;
  engine::Ref<engine::SceneObject> m_Prev;
  engine::Ref<engine::SceneObject> m_Sign;

  bool bMusic = true;
  bool bSound = true;
  engine::Ref<engine::AudioSource> m_MusicSource;
  engine::Ref<engine::AudioSource> m_SoundSource;
  engine::AudioClip m_WinSound;
  engine::AudioClip m_FailSound;

  bool bRunning = false;
  float totalTimeCounter = 0;
  float bestTimeCounter = 0;
  int carIndex = 0;

 private:
  bool ResultShowing() const;
  void ShowResult(const engine::AudioClip& sound);
  void ShowTime();

  engine::Ref<engine::SceneObject> cardUnderReplay_;  // the result card the replay hides

  static engine::Ref<MainManager> _instance;
};

}  // namespace moltarra
