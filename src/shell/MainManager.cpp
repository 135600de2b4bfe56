#include "shell/MainManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label2D.h"
#include "race/RaceManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(MainManager);

engine::Ref<MainManager> MainManager::_instance;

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
      .Add("carIndex", &MainManager::carIndex);
}

}  // namespace moltarra
