/*
 * Builds a small scene tree by hand and keeps pointers to the parts a test needs. A test calls
 * BuildTitle first: it sets the language, makes the UI root, creates the named objects below it or
 * at the top level, and runs one frame before it fetches the shell. The Add helpers create objects
 * and hand back what they made, while the static readers turn a missing object or component into a
 * marker text or false, so that an expectation fails with a readable value instead of a crash.
 */
#pragma once
// A headless title scene in code: the objects the shell binds by name, with the labels,
// sprites and sources they carry in the game's scene.
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Label2D.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/SpriteRoot.h"
#include "race/RaceManager.h"
#include "shell/GameScript.h"
#include "shell/MainManager.h"
#include "shell/ToggleButton.h"
#include "support/EngineFixture.h"

namespace testing_support {

class TitleTest : public EngineTest {
 protected:
  // The override is set through a static call and not through this fixture's engine, so it is
  // reset here to keep one test's language from reaching the next.
  ~TitleTest() override { engine::Device::SetLanguageOverride(""); }

  // Without a parent the object goes under root, which is null until BuildTitle has made it; a
  // call before that must pass a parent.
  engine::SceneObject* Add(const char* name, engine::SceneObject* parent = nullptr) {
    return engine::CreateObject(name, parent ? &parent->node() : &root->node());
  }
  engine::ui::Label2D* AddLabel(const char* name, engine::SceneObject* parent = nullptr) {
    return Add(name, parent)->AddComponent<engine::ui::Label2D>();
  }
  engine::ui::Sprite2D* AddSprite(const char* name, const char* sprite, engine::SceneObject* parent = nullptr) {
    auto* picture = Add(name, parent)->AddComponent<engine::ui::Sprite2D>();
    picture->spriteName = sprite;
    return picture;
  }

  // Builds the title and runs the set-up (the first frame).
  void BuildTitle(const std::string& language = "English") {
    // Set before any object exists, so that whatever reads the language during set-up already sees
    // the chosen one.
    engine::Device::SetLanguageOverride(language);
    root = engine::CreateObject("UI Root");
    root->AddComponent<engine::ui::SpriteRoot>();
    for (const char* name : {"black", "title", "btn_start", "btn_more", "btn_settings", "pause", "btn_play",
                             "btn_replay", "Next", "Prev", "03_play"}) {
      AddSprite(name, name);
    }
    AddLabel("Label - Score");
    engine::SceneObject* popup = Add("Endpopup");
    for (const char* name : {"Label - End Score", "Label - Best Score", "Label - Highscore", "Label - Score Text"}) {
      AddLabel(name, popup);
    }
    AddSprite("fx_effect", "fx_rays", popup);
    AddSprite("sign", "sign_ko", popup);
    engine::SceneObject* settings = Add("Settings");
    // The starting sprite is the English one whatever language was passed in, so a test can tell
    // whether the shell has changed it.
    settingsBg = AddSprite("settings_bg", "settings_English@sprite", settings);
    musicKnob = AddToggle("toggle_on", 0, settings);
    soundKnob = AddToggle("toggle_on2", 1, settings);
    for (const char* name : {"Canvas", "Player_Camera", "Minimap_Camera"}) engine::CreateObject(name);
    // Found by name, so the loop above must have created the canvas first.
    hudPause = engine::CreateObject("Pause_UI", &engine::Find("Canvas")->node());
    engine::SceneObject* menu = engine::CreateObject("Menu");
    for (const char* name : {"biker_menu", "bike_menu"}) {
      engine::CreateObject(name, &menu->node())->AddComponent<engine::MeshRenderer>();
    }
    music = engine::CreateObject("MusicSource")->AddComponent<engine::AudioSource>();
    // The samples are made in memory, so the title needs no sound file.
    music->clip = engine::AudioClip::FromSamples("music", std::vector<int16_t>(8000, 500), 1, 8000);
    music->loop = true;
    engine::SceneObject* raceObject = engine::CreateObject("Race_Manager");
    race = raceObject->AddComponent<moltarra::RaceManager>();
    effects = raceObject->AddComponent<engine::AudioSource>();
    script = engine::CreateObject("GameScript")->AddComponent<moltarra::GameScript>();
    // This frame must come after the last object, because set-up looks objects up by name, and
    // before the shell instance is read below.
    Frames(1);
    shell = moltarra::MainManager::Instance();
  }

  // The knob is a child of its own background, and both carry a sprite. BuildTitle passes type 0
  // for music and 1 for sound; type and background are filled in before the first frame runs.
  moltarra::ToggleButton* AddToggle(const char* name, int type, engine::SceneObject* parent) {
    engine::SceneObject* background = Add((std::string(name) + " bg").c_str(), parent);
    background->AddComponent<engine::ui::Sprite2D>();
    engine::SceneObject* knob = Add(name, background);
    knob->AddComponent<engine::ui::Sprite2D>();
    auto* toggle = knob->AddComponent<moltarra::ToggleButton>();
    toggle->type = type;
    toggle->toggleBg = background;
    return toggle;
  }

  // An object that is not found and an object without a label give the same text, so a test cannot
  // tell the two apart from the result.
  static std::string LabelText(const char* name) {
    engine::SceneObject* object = engine::Find(name);
    auto* label = object ? object->GetComponent<engine::ui::Label2D>() : nullptr;
    return label ? label->text : "<hidden or missing>";
  }
  static std::string SpriteOf(engine::SceneObject* object) {
    auto* sprite = object ? object->GetComponent<engine::ui::Sprite2D>() : nullptr;
    return sprite ? sprite->spriteName : "<missing>";
  }
  // Takes a held reference instead of a name and does not check whether the object is active, so
  // it can also read a label that is switched off.
  static std::string LabelOf(const engine::Ref<engine::SceneObject>& object) {
    auto* label = object ? object->GetComponent<engine::ui::Label2D>() : nullptr;
    return label ? label->text : "<missing>";
  }
  static bool Shown(const engine::Ref<engine::SceneObject>& object) { return object && object->activeOwn(); }

  // These stay null until BuildTitle fills them in. They are plain pointers to objects the engine
  // made; the fixture never deletes them.
  engine::SceneObject* root = nullptr;
  moltarra::GameScript* script = nullptr;
  moltarra::MainManager* shell = nullptr;
  moltarra::RaceManager* race = nullptr;
  moltarra::ToggleButton* musicKnob = nullptr;
  moltarra::ToggleButton* soundKnob = nullptr;
  engine::ui::Sprite2D* settingsBg = nullptr;
  engine::SceneObject* hudPause = nullptr;  // the HUD's own pause button, in its canvas
  engine::AudioSource* music = nullptr;
  engine::AudioSource* effects = nullptr;
};

}  // namespace testing_support
