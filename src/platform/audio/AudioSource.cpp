/*
 * Plays sound through voices that AudioSystem starts, updates and stops: one main voice for the
 * clip field and a list of overlapping one-shots. A source registers on creation, and the system
 * then calls SyncVoices, which copies the current fields to the voices and clears out finished
 * ones. Voices are stopped before they are dropped, so that their mixer sources return to the
 * pool.
 */
#include "platform/audio/AudioSource.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace engine {

MOLTARRA_COMPONENT(AudioSource);

void AudioSource::Describe(Fields& f) {
  f.Add("clip", &AudioSource::clip)
      .Add("volume", &AudioSource::volume)
      .Add("pitch", &AudioSource::pitch)
      .Add("loop", &AudioSource::loop)
      .Add("positional", &AudioSource::positional)
      .Add("minDistance", &AudioSource::minDistance)
      .Add("maxDistance", &AudioSource::maxDistance)
      .Add("playOnEnable", &AudioSource::playOnEnable)
      .Add("mute", &AudioSource::mute)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop);
}

AudioSystem* AudioSource::System() const {
  return Engine::HasCurrent() ? Engine::Current().FindSystem<AudioSystem>() : nullptr;
}

void AudioSource::OnCreate() {
  AudioSystem::Current().Register(*this);
  registered_ = true;
}

void AudioSource::OnEnable() {
  if (playOnEnable && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  ReleaseVoices();
  if (AudioSystem* system = System(); system && registered_) system->Unregister(*this);
  registered_ = false;
}

// Covers an object destroyed without OnDestroy; after OnDestroy it does nothing, as the list is
// empty and main_ holds no mixer source.
AudioSource::~AudioSource() { ReleaseVoices(); }

void AudioSource::ReleaseVoices() {
  AudioSystem* system = System();
  if (!system) return;
  if (main_) system->StopVoice(*main_);
  for (auto& voice : oneShots_) system->StopVoice(*voice);
  oneShots_.clear();
}

void AudioSource::Play() {
  if (!isLive()) {
    spdlog::warn("Audio source on \"{}\" cannot play while it is disabled or inactive", name());
    return;
  }
  AudioSystem& system = AudioSystem::Current();
  if (!main_) main_ = std::make_unique<AudioVoice>();
  // Must come before the clip is assigned, because StopVoice resets the voice's clip. An empty
  // clip field therefore just stops the old sound.
  system.StopVoice(*main_);
  if (!clip) return;
  main_->clip = clip.data();
  main_->loop = loop;
  main_->volumeScale = 1;
  system.StartVoice(*main_, *this);
}

void AudioSource::Stop() {
  AudioSystem* system = System();
  if (!system) return;
  if (main_) system->StopVoice(*main_);
  for (auto& voice : oneShots_) system->StopVoice(*voice);
  oneShots_.clear();
}

void AudioSource::PlayOnce(const AudioClip& oneShot, float volumeScale) {
  if (!isLive()) {
    spdlog::warn("Audio source on \"{}\" cannot play while it is disabled or inactive", name());
    return;
  }
  if (!oneShot) return;
  auto voice = std::make_unique<AudioVoice>();
  voice->clip = oneShot.data();
  voice->loop = false;
  voice->volumeScale = volumeScale;
  AudioSystem::Current().StartVoice(*voice, *this);
  oneShots_.push_back(std::move(voice));
}

bool AudioSource::isPlaying() const {
  AudioSystem* system = System();
  if (!system) return false;
  if (main_ && system->VoicePlaying(*main_)) return true;
  for (const auto& voice : oneShots_) {
    if (system->VoicePlaying(*voice)) return true;
  }
  return false;
}

// Counts the main voice only; one-shots do not affect it, and it is 0 before the first Play.
float AudioSource::time() const {
  AudioSystem* system = System();
  return system && main_ ? static_cast<float>(system->VoiceTime(*main_)) : 0.0f;
}

void AudioSource::SyncVoices(AudioSystem& system) {
  if (main_ && main_->started) {
    // Set before asking VoicePlaying: a voice without a mixer source counts as playing while loop
    // is true, so clearing loop lets it end.
    main_->loop = loop;
    if (system.VoicePlaying(*main_)) {
      system.UpdateVoice(*main_, *this);
    } else {
      system.StopVoice(*main_);
    }
  }
  for (auto& voice : oneShots_) {
    if (system.VoicePlaying(*voice)) {
      system.UpdateVoice(*voice, *this);
    } else {
      system.StopVoice(*voice);
    }
  }
  // StopVoice above cleared started on the finished ones.
  std::erase_if(oneShots_, [](const std::unique_ptr<AudioVoice>& v) { return !v->started; });
}

// The object is given the clip's length to live, which fits the default pitch of 1; an empty clip
// gives 0.
AudioSource* AudioSource::PlayAt(const AudioClip& clip, const glm::vec3& position, float volume) {
  SceneObject* object = CreateObject("One shot audio");
  object->node().SetPosition(position);
  auto* source = object->AddComponent<AudioSource>();
  source->clip = clip;
  source->positional = 1;
  source->volume = volume;
  source->Play();
  DestroyAfter(object, clip.length());
  return source;
}

}  // namespace engine
