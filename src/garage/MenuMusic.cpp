/*
 * Sets the garage music playing or silences it, once, when the component starts, according to the
 * stored music switch. A later change of the switch is not picked up here.
 */
#include "garage/MenuMusic.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/store/Store.h"

namespace moltarra {

MOLTARRA_COMPONENT(MenuMusic);

void MenuMusic::Describe(engine::Fields& f) {
  f.Add("musicSource", &MenuMusic::musicSource).Add("volume", &MenuMusic::volume);
}

bool MenuMusic::MusicSwitchedOn() {
  engine::Store* store = engine::Store::Current();
  // With no store at all the music counts as switched on.
  return !store || !store->Has("MUSIC") || store->GetInt("MUSIC") == 1;
}

void MenuMusic::OnStart() {
  engine::AudioSource* music = musicSource.Get();
  if (!music) return;
  if (!MusicSwitchedOn()) {
    music->volume = 0;
    music->Stop();
    return;
  }
  music->volume = volume;
  music->Play();
}

}  // namespace moltarra
