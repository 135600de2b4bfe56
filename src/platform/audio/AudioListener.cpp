/*
 * Passes a listener's enabling and disabling on to AudioSystem, which keeps their order, and
 * reaches the same system's volume through static calls.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"

namespace engine {

MOLTARRA_COMPONENT(AudioListener);

void AudioListener::SetVolume(float volume) { AudioSystem::Current().SetVolume(volume); }
float AudioListener::volume() { return AudioSystem::Current().volume(); }

void AudioListener::OnEnable() { AudioSystem::Current().ListenerEnabled(*this); }

void AudioListener::OnDisable() {
  // Nothing to leave when the system is not found.
  if (auto* system = Engine::Current().FindSystem<AudioSystem>()) system->ListenerDisabled(*this);
}

}  // namespace engine
