/*
 * Runs one on/off switch whose state is held in three places: a flag in MainManager, a number in
 * the store and the knob's x position. UpdateButton sets the knob from the flag. ToggleMove goes
 * the other way: it reads the position to choose one of the four switch methods, which sets the
 * volume, stores the number and updates the flag, and then moves the knob.
 */
#include "shell/ToggleButton.h"

#include <spdlog/spdlog.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/store/Store.h"
#include "platform/ui/Sprite2D.h"
#include "shell/GameScript.h"
#include "shell/MainManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(ToggleButton);

namespace {

// Without a current store nothing is written, and the switch changes only the volume and the flag.
void StoreSwitch(const char* key, int value) {
  if (engine::Store* store = engine::Store::Current()) {
    store->SetInt(key, value);
    store->Save();
  }
}

void SetSpriteOf(engine::SceneObject* object, std::string sprite) {
  if (!object) return;
  if (auto* picture = object->GetComponent<engine::ui::Sprite2D>()) picture->SetSprite(std::move(sprite));
}

}  // namespace

void ToggleButton::Describe(engine::Fields& f) {
  f.Add("toggleBg", &ToggleButton::toggleBg)
      // "type" names the component itself in scene files, so the switch kind is written "toggleType".
      .Add("toggleType", &ToggleButton::type)
      .Op("UpdateButton", &ToggleButton::UpdateButton)
      .Op("ToggleMove", &ToggleButton::ToggleMove)
      .Op("MusicOn", &ToggleButton::MusicOn)
      .Op("MusicOff", &ToggleButton::MusicOff)
      .Op("SoundOn", &ToggleButton::SoundOn)
      .Op("SoundOff", &ToggleButton::SoundOff);
}

void ToggleButton::OnStart() {
  m_MainManager = MainManager::Instance();
  UpdateButton();
}

void ToggleButton::UpdateButton() {
  // UpdateButton is also a bound operation, so it does not rely on OnStart having found the
  // manager; with none at all, the knob stays as it is.
  if (!m_MainManager) m_MainManager = MainManager::Instance();
  if (!m_MainManager) return;
  ext = GameScript::LanguageCode(engine::Device::DeviceLanguage());
  node().SetLocalPosition({kOnX, -1, 0});
  ShowState(type == 0 ? m_MainManager->bMusic : m_MainManager->bSound);
}

void ToggleButton::ShowState(bool on) {
  node().SetLocalPosition({on ? kOnX : kOffX, -1, 0});
  // The language code completes the sprite name: with ext at its initial "en", on gives
  // "toggle_on_en".
  SetSpriteOf(&object(), (on ? "toggle_on_" : "toggle_off_") + ext);
  SetSpriteOf(toggleBg.Get(), on ? "on_bg@sprite" : "off_bg@sprite");
}

void ToggleButton::ToggleMove() {
  const glm::vec3 at = node().localPosition();
  spdlog::info("ToggleMove : ({:.1f}, {:.1f}, {:.1f})", at.x, at.y, at.z);
  // The exact comparison works because ShowState places the knob at kOnX itself; any other x
  // counts as off, so the tap switches on.
  if (at.x == kOnX) {
    spdlog::info("ToggleMove OFF: {}", type);
    type == 0 ? MusicOff() : SoundOff();
    ShowState(false);
  } else {
    spdlog::info("ToggleMove ON: {}", type);
    type == 0 ? MusicOn() : SoundOn();
    ShowState(true);
  }
}

void ToggleButton::MusicOn() {
  spdlog::info("MusicOn");
  MainManager& shell = *MainManager::Instance();
  if (engine::AudioSource* music = shell.m_MusicSource.Get()) {
    music->volume = 0.5f;
    // MusicOff only turns the volume down, so Play is here for a source that is not playing, as
    // when the music was off from the start.
    music->Play();
  }
  StoreSwitch("MUSIC", 1);
  shell.bMusic = true;
}

void ToggleButton::MusicOff() {
  spdlog::info("MusicOff");
  MainManager& shell = *MainManager::Instance();
  if (engine::AudioSource* music = shell.m_MusicSource.Get()) music->volume = 0;
  StoreSwitch("MUSIC", 0);
  shell.bMusic = false;
}

void ToggleButton::SoundOn() {
  spdlog::info("SoundOn");
  MainManager& shell = *MainManager::Instance();
  if (engine::AudioSource* effects = shell.m_SoundSource.Get()) effects->volume = 1;
  StoreSwitch("SOUND", 1);
  shell.bSound = true;
}

void ToggleButton::SoundOff() {
  spdlog::info("SoundOff");
  MainManager& shell = *MainManager::Instance();
  if (engine::AudioSource* effects = shell.m_SoundSource.Get()) effects->volume = 0;
  StoreSwitch("SOUND", 0);
  // UpdateButton reads this flag and not the store, so the two must change together.
  shell.bSound = false;
}

}  // namespace moltarra
