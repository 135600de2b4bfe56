/*
 * Prepares the title scene in OnStart and writes the results into the MainManager singleton, where
 * the race reads them later. Texts come first, then the lookups by name, then the stored sound
 * switches, and the big panels are hidden at the end. That order matters, because later steps use
 * what earlier ones stored and a hidden object can no longer be found by name. After that, Next
 * and Prev change carIndex in the same singleton and ShowLook turns it into texture names.
 */
#include "shell/GameScript.h"

#include <spdlog/spdlog.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/store/Store.h"
#include "platform/ui/Label2D.h"
#include "platform/ui/Sprite2D.h"
#include "race/RaceManager.h"
#include "race/SoundManager.h"
#include "shell/MainManager.h"
#include "shell/ToggleButton.h"

namespace moltarra {

MOLTARRA_COMPONENT(GameScript);

namespace {

// Gives null both when the object is not found and when it carries no label, so callers need one
// check for either case.
engine::ui::Label2D* LabelOf(std::string_view name) {
  engine::SceneObject* object = engine::Find(name);
  return object ? object->GetComponent<engine::ui::Label2D>() : nullptr;
}

void SetLabel(std::string_view objectName, std::string_view text) {
  if (engine::ui::Label2D* label = LabelOf(objectName)) label->SetText(text);
}

void SetSprite(std::string_view objectName, std::string sprite) {
  engine::SceneObject* object = engine::Find(objectName);
  engine::ui::Sprite2D* picture = object ? object->GetComponent<engine::ui::Sprite2D>() : nullptr;
  if (picture) picture->SetSprite(std::move(sprite));
}

void Hide(const engine::Ref<engine::SceneObject>& object) {
  if (object) object->SetActive(false);
}

// Puts one texture on every material slot of the object's renderer. An object that is not found,
// or has no renderer, is left alone.
void SetMainTexture(std::string_view objectName, const std::string& textureName) {
  engine::SceneObject* object = engine::Find(objectName);
  engine::Renderer* renderer = object ? object->GetComponent<engine::Renderer>() : nullptr;
  if (!renderer) return;
  std::shared_ptr<engine::Texture> texture = engine::Texture::TryLoad(textureName);
  // A failed load is only logged: the loop below still assigns the null texture, so the previous
  // look does not stay on the model.
  if (!texture) spdlog::warn("No look texture \"{}\"", textureName);
  // Without at least one material the loop below would have no slot to write to.
  if (renderer->materialCount() == 0) renderer->SetMaterial(engine::Material::Default());
  for (int slot = 0; slot < renderer->materialCount(); ++slot) renderer->material(slot)->texture = texture;
}

// The shell's texts in one language.
struct ShellTexts {
  // Joined with ": " and the number for the running score label, while scoreLabel further down is
  // written to a scene label as it stands.
  const char* score;
  const char* bestScore;
  const char* knockout;
  const char* completed;
  const char* lap;
  const char* pos;
  const char* time;
  // Ends in a space because ShowTime also appends a formatted time directly to it.
  const char* bestTime;
  const char* wrongWay;
  const char* go;
  const char* tryAgain;
  const char* you;
  const char* share;
  const char* shareKnockout;  // a race the player did not complete
  const char* scoreLabel;
  const char* highscoreLabel;
  const char* shareSprite;
  const char* noVehicle;  // the stored vehicle cannot be raced: the way back to the garage
};

// Values are matched to the fields of ShellTexts by position. All fields have the same type, so
// two swapped lines would compile and show up only as wrong texts on screen; a new field needs its
// value at the same place in both tables.
constexpr ShellTexts kEnglish{"SCORE",
                              "BEST SCORE: ",
                              "KNOCKED OUT!",
                              "YOU WIN!",
                              "Lap ",
                              "Pos ",
                              "Time: ",
                              "BEST TIME: ",
                              "Wrong Way!",
                              "G0!",
                              "Try Again!",
                              "You",
                              "I completed race in [POINT] at Moltarra! [LINK]",
                              "I was knocked out after [POINT] at Moltarra! [LINK]",
                              "SCORE",
                              "HIGHSCORE !",
                              "share_en",
                              "Choose your vehicle in the garage"};
constexpr ShellTexts kTurkish{"SKOR",
                              "EN IYI SKOR: ",
                              "ELENDIN!",
                              "TAMAMLANDI!",
                              "Tur ",
                              "Poz ",
                              "Zaman: ",
                              "EN IYI: ",
                              "HATALI YOL!",
                              "BASLA!",
                              "Tekrar Dene!",
                              "Sen",
                              "Moltarra oyununda [POINT] ile yarışı tamamladım! [LINK]",
                              "Moltarra oyununda [POINT] sonra elendim! [LINK]",
                              "SKOR",
                              "YUKSEK SKOR !",
                              "share_tr",
                              "Garajda aracını seç"};
// Japanese has no table of its own: these three sentences replace the English ones and the other
// texts stay English.
constexpr const char* kJapaneseShare = "Moltarraで、タイム [POINT]で完走しました。 [LINK]";
constexpr const char* kJapaneseShareKnockout = "Moltarraで、[POINT]走ってノックアウトされました。 [LINK]";
constexpr const char* kJapaneseNoVehicle = "ガレージでマシンを選んでください";

// Most texts are stored in the shell for later use, but the last three go straight to scene
// objects. Those must still be visible to the lookup when this runs, or their text is silently
// skipped.
void WriteTexts(MainManager& shell, const ShellTexts& texts) {
  shell.strScore = texts.score;
  shell.strBestScore = texts.bestScore;
  shell.strKnockout = texts.knockout;
  shell.strCompleted = texts.completed;
  shell.strLap = texts.lap;
  shell.strPos = texts.pos;
  shell.strTime = texts.time;
  shell.strBestTime = texts.bestTime;
  shell.strWrongWay = texts.wrongWay;
  shell.strGo = texts.go;
  shell.strTryAgain = texts.tryAgain;
  shell.strYou = texts.you;
  shell.strShare = texts.share;
  shell.strShareKnockout = texts.shareKnockout;
  shell.strNoVehicle = texts.noVehicle;
  SetLabel("Label - Score Text", texts.scoreLabel);
  SetLabel("Label - Highscore", texts.highscoreLabel);
  SetSprite("03_play", texts.shareSprite);
}

}  // namespace

void GameScript::Describe(engine::Fields& f) {
  f.Add("WinSound", &GameScript::WinSound)
      .Add("FailSound", &GameScript::FailSound)
      .Op("Next", &GameScript::Next)
      .Op("Prev", &GameScript::Prev);
}

// The match is exact and case-sensitive, and every other name, the empty one included, gives "en".
std::string_view GameScript::LanguageCode(std::string_view language) {
  if (language == "Japanese") return "ja";
  if (language == "Turkish") return "tr";
  return "en";
}

void GameScript::OnStart() {
  // Instance creates the shell when none is found, so the pointer is used without a null check.
  m_MainManager = MainManager::Instance();
  m_MainManager->m_WinSound = WinSound;
  m_MainManager->m_FailSound = FailSound;
  // Must run before BindTitleObjects, which builds the score text from strScore and hides "Label -
  // Highscore", a label that WriteTexts has to find by name.
  DoLocalization();
  // Zero stands for no record yet, both here and in MainManager::ShowTime, so a missing store or
  // key makes the first completed race the best one.
  m_MainManager->bestTimeCounter = engine::Store::Current() ? engine::Store::Current()->GetFloat("BESTTIME", 0) : 0;
  BindTitleObjects();
  // Needs the two audio sources that BindTitleObjects has just bound.
  CheckSound();
  for (const char* toggle : {"toggle_on", "toggle_on2"}) {
    engine::SceneObject* knob = engine::Find(toggle);
    if (ToggleButton* button = knob ? knob->GetComponent<ToggleButton>() : nullptr) button->UpdateButton();
  }
  MainManager& shell = *m_MainManager;
  // These wait until the lookups above are done, the two toggle knobs included.
  for (auto* hidden : {&shell.m_Settings, &shell.m_Endpopup, &shell.m_Black, &shell.m_Canvas, &shell.m_PlayerCamera,
                       &shell.m_Minimap}) {
    Hide(*hidden);
  }
  // The look chosen with Next or Prev lasts until this scene script starts again, which returns to
  // the first one.
  shell.carIndex = 0;
}

// The counter stops at 2, so the message is logged once and later frames cost one comparison.
void GameScript::OnFrame() {
  // The frame after the first: the title has been drawn and the player's input is read.
  if (titleFrames_ < 2 && ++titleFrames_ == 2) spdlog::info("Title ready");
}

// Every lookup happens before anything is hidden: hidden objects cannot be found by name.
void GameScript::BindTitleObjects() {
  // References that were not found stay empty, and the code that uses them checks for that, so a
  // scene may lack some of these objects.
  MainManager& shell = *m_MainManager;
  auto find = [](std::string_view name) { return engine::Ref<engine::SceneObject>(engine::Find(name)); };
  shell.m_Black = find("black");
  shell.m_Title = find("title");
  shell.btnStart = find("btn_start");
  shell.m_ScoreObject = find("Label - Score");
  // The object and its label are kept separately: the object is for showing and hiding, the label
  // for changing the text. Both are looked up before the hide below.
  shell.lblScore = LabelOf("Label - Score");
  if (shell.lblScore) shell.lblScore->SetText(shell.strScore + ": " + std::to_string(shell.iScore));
  Hide(shell.m_ScoreObject);

  shell.btnPause = find("pause");
  shell.btnPlay = find("btn_play");
  shell.btnReplay = find("btn_replay");
  for (auto* hidden : {&shell.btnPause, &shell.btnPlay, &shell.btnReplay}) Hide(*hidden);
  // The title flow's pause button takes the corner of the HUD's own, which would show under it.
  if (engine::SceneObject* hudPause = engine::Find("Pause_UI")) hudPause->SetActive(false);

  shell.m_Endpopup = find("Endpopup");
  shell.lblEndScore = LabelOf("Label - End Score");
  if (shell.lblEndScore) shell.lblEndScore->SetText("0");
  // Taken before the same object is hidden a few lines down; afterwards the lookup by name would
  // fail.
  shell.lblBestScore = LabelOf("Label - Best Score");
  shell.m_HighscoreObject = find("Label - Highscore");
  Hide(shell.m_HighscoreObject);
  shell.m_BestscoreObject = find("Label - Best Score");
  Hide(shell.m_BestscoreObject);
  shell.m_EndEffectObject = find("fx_effect");
  Hide(shell.m_EndEffectObject);

  shell.m_Settings = find("Settings");
  shell.btnMore = find("btn_more");
  shell.btnSettings = find("btn_settings");
  shell.m_Canvas = find("Canvas");
  shell.m_PlayerCamera = find("Player_Camera");
  shell.m_Menu = find("Menu");
  // One object supplies both the RaceManager and, further down, the audio source for sound
  // effects; without it both references are empty.
  engine::SceneObject* raceObject = engine::Find("Race_Manager");
  shell.m_RaceManager = raceObject ? raceObject->GetComponent<RaceManager>() : nullptr;
  shell.m_Minimap = find("Minimap_Camera");
  shell.m_Next = find("Next");
  shell.m_Prev = find("Prev");
  shell.m_Sign = find("sign");

  engine::SceneObject* music = engine::Find("MusicSource");
  shell.m_MusicSource = music ? music->GetComponent<engine::AudioSource>() : nullptr;
  shell.m_SoundSource = raceObject ? raceObject->GetComponent<engine::AudioSource>() : nullptr;
}

// English is written first as the base, so a device language without a branch below keeps a full
// set of texts and the scene's own artwork.
void GameScript::DoLocalization() {
  MainManager& shell = *MainManager::Instance();
  const std::string language = engine::Device::DeviceLanguage();
  WriteTexts(shell, kEnglish);
  shell.bForJapan = false;
  if (language == "Japanese") {
    shell.bForJapan = true;
    shell.strShare = kJapaneseShare;
    shell.strShareKnockout = kJapaneseShareKnockout;
    shell.strNoVehicle = kJapaneseNoVehicle;
    SwapArtwork("Japanese", "ja");
  } else if (language == "Turkish") {
    // Overwrites the whole English set, including the two labels and the share picture.
    WriteTexts(shell, kTurkish);
    SwapArtwork("Turkish", "tr");
  }
}

// Sprite names mix two forms of the language: "Turkish" with "tr" gives "menu_Turkish" and
// "start_Turkish", but "moregames_tr".
void GameScript::SwapArtwork(const std::string& language, const std::string& code) {
  SetSprite("title", "menu_" + language);
  SetSprite("btn_start", "start_" + language);
  SetSprite("btn_more", "moregames_" + code);
  SetSprite("settings_bg", "settings_" + language + "@sprite");
}

// Reads the two stored switches into the shell and sets the volumes to match. A missing source
// skips only its volume; the switch is still stored.
void GameScript::CheckSound() {
  MainManager& shell = *MainManager::Instance();
  engine::Store* store = engine::Store::Current();
  auto switchOn = [store](const char* key, const char* name) {
    // A switch that was never saved counts as on, so a first run has sound. Once saved, only the
    // value 1 means on.
    if (!store || !store->Has(key)) {
      spdlog::info("{} NOT EXIST", name);
      return true;
    }
    const bool on = store->GetInt(key) == 1;
    spdlog::info("{} {}", name, on ? "ON" : "OFF");
    return on;
  };
  shell.bMusic = switchOn("MUSIC", "MUSIC");
  if (engine::AudioSource* music = shell.m_MusicSource.Get()) {
    // Switching music off here only sets the volume to 0; playback is started when it is on but
    // not stopped when it is off.
    music->volume = shell.bMusic ? 0.5f : 0.0f;
    if (shell.bMusic) music->Play();
  }
  shell.bSound = switchOn("SOUND", "SOUND");
  if (engine::AudioSource* effects = shell.m_SoundSource.Get()) effects->volume = shell.bSound ? 1.0f : 0.0f;
  spdlog::info("Check Sound: {} {}", shell.bSound ? "True" : "False", shell.bMusic ? "True" : "False");
}

void GameScript::Next() {
  spdlog::info("Next");
  if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound("Button", true);
  MainManager& shell = *MainManager::Instance();
  // Wraps at the end: with 5 looks, index 3 goes to 4, and 4 would become 5, which is above 4, so
  // it returns to 0.
  shell.carIndex = shell.carIndex + 1 > kLooks - 1 ? 0 : shell.carIndex + 1;
  ShowLook();
}

void GameScript::Prev() {
  spdlog::info("Prev");
  if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound("Button", true);
  MainManager& shell = *MainManager::Instance();
  // Wraps the other way: from 0 the step would give -1, so the last index, 4, is taken.
  shell.carIndex = shell.carIndex - 1 < 0 ? kLooks - 1 : shell.carIndex - 1;
  ShowLook();
}

// Indexes count from 0 but texture names from 1: carIndex 0 loads "biker_t01" and "vexl-t1", and
// carIndex 4 loads "biker_t05" and "vexl-t5". The zero is a fixed part of the rider's name, so a
// tenth look would give "biker_t010".
void GameScript::ShowLook() {
  const std::string suffix = std::to_string(MainManager::Instance()->carIndex + 1);
  SetMainTexture("biker_menu", "biker_t0" + suffix);
  SetMainTexture("bike_menu", "vexl-t" + suffix);
}

}  // namespace moltarra
