/*
 * Table sounds play by name, either through an audio source on this component's own object or at a
 * point in the world, and each such request, matched or not, goes into a short history. Loose
 * clips get a temporary object instead and leave no entry there. The shell, looked up in OnStart,
 * supplies the effects level and the music source; without them StartGame does nothing and clips
 * play at full volume.
 */
#include "race/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/store/Store.h"
#include "platform/time/Time.h"
#include "shell/MainManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(SoundManager);

engine::Ref<SoundManager> SoundManager::instance;

namespace {
constexpr size_t kPlayedKept = 64;
}

void SoundManager::GameSounds::Describe(engine::Fields& f) {
  f.Add("soundName", &GameSounds::soundName).Add("sound", &GameSounds::sound);
}

void SoundManager::Describe(engine::Fields& f) {
  f.Add("gameSounds", &SoundManager::gameSounds)
      .Add("backgroundMusic", &SoundManager::backgroundMusic)
      .Add("titleMusic", &SoundManager::titleMusic)
      .Add("musicVolume", &SoundManager::musicVolume)
      .Op("StartGame", &SoundManager::StartGame);
}

void SoundManager::OnCreate() {
  instance = this;
  OwnSource();
}

void SoundManager::OnStart() { m_MainManager = MainManager::Instance(); }

// A newer manager may already have taken over instance, so it is cleared only while it still
// points here.
void SoundManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

float SoundManager::StoredVolume() {
  engine::Store* store = engine::Store::Current();
  // Without a store or a saved value the volume is 1. NaN has to be caught before the clamp, whose
  // comparisons would let it through; 1.7 becomes 1 and -0.2 becomes 0.
  const float stored = store && store->Has("Sound") ? store->GetFloat("Sound", 1) : 1.0f;
  // A volume that is not a number (a damaged store) is taken as never set.
  return std::isnan(stored) ? 1.0f : std::clamp(stored, 0.0f, 1.0f);
}

void SoundManager::ApplyStoredVolume() { engine::AudioSystem::Current().SetVolume(StoredVolume()); }

engine::AudioSource& SoundManager::OwnSource() {
  if (auto* source = object().GetComponent<engine::AudioSource>()) return *source;
  return *object().AddComponent<engine::AudioSource>();
}

void SoundManager::StartGame() {
  MainManager* shell = m_MainManager.Get();
  engine::AudioSource* music = shell ? shell->m_MusicSource.Get() : nullptr;
  if (!music) return;
  music->Stop();
  music->clip = backgroundMusic;
  music->Play();
}

void SoundManager::PlaySound(std::string_view name, bool sound2D) {
  engine::AudioSource& source = OwnSource();
  source.positional = sound2D ? 0.0f : 1.0f;
  int clips = 0;
  // No break after a match: entries sharing the name all sound together, and an unknown name
  // leaves clips at 0.
  for (const GameSounds& entry : gameSounds) {
    if (entry.soundName != name) continue;
    source.PlayOnce(entry.sound);
    ++clips;
  }
  Remember(name, sound2D, clips);
}

void SoundManager::PlaySoundAtLocation(std::string_view name, const glm::vec3& location) {
  OwnSource().positional = 1.0f;
  int clips = 0;
  for (const GameSounds& entry : gameSounds) {
    if (entry.soundName != name) continue;
    engine::AudioSource::PlayAt(entry.sound, location, 1.0f);
    ++clips;
  }
  Remember(name, false, clips);
}

void SoundManager::PlayClip(const engine::AudioClip& clip, const glm::vec3& position, float /*volume*/) {
  // Collision sounds play at the level of the shell's sound effects, whatever the caller asks.
  MainManager* shell = m_MainManager.Get();
  engine::AudioSource* effects = shell ? shell->m_SoundSource.Get() : nullptr;
  engine::SceneObject* emitter = engine::CreateObject("One shot audio");
  emitter->node().SetPosition(position);
  auto* source = emitter->AddComponent<engine::AudioSource>();
  source->positional = 1.0f;
  source->clip = clip;
  source->volume = effects ? effects->volume : 1.0f;
  source->Play();
  // The emitter has to last as long as its sound, so its removal waits for the clip's length.
  engine::DestroyAfter(emitter, clip.length());
}

void SoundManager::Remember(std::string_view name, bool sound2D, int clips) {
  // Dropping the front entry before adding keeps at most 64, oldest first: the 65th sound pushes
  // out the first.
  if (played_.size() >= kPlayedKept) played_.erase(played_.begin());
  played_.push_back({std::string(name), engine::Time::Current().time(), sound2D, clips});
}

}  // namespace moltarra
