#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Component.h"

namespace engine {

// Plays clips from its scene object's position. positional 0 is plain 2D sound
// (same level wherever the listener is), 1 is fully positional. Changing a field
// takes effect within the frame, also for sounds already playing (a sound keeps the
// 2D or 3D kind it started with; its level and panning follow the blend).
class AudioSource : public Component {
 public:
  AudioClip clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  float positional = 0;
  float minDistance = 1;
  float maxDistance = 500;
  bool playOnEnable = true;
  bool mute = false;

  static void Describe(Fields& f);

  // Plays clip from its start (restarting it when it is already playing).
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Plays a clip once on top of whatever this source is playing.
  void PlayOnce(const AudioClip& oneShot, float volumeScale = 1);
  // True while the clip or any one-shot is sounding.
  bool isPlaying() const;
  // Seconds into the clip.
  float time() const;

  // A fully positional one-shot at a point: an object "One shot audio" that removes
  // itself when the clip has played.
  static AudioSource* PlayAt(const AudioClip& clip, const glm::vec3& position, float volume = 1);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~AudioSource() override;

  // Keeps the voices' level, pitch and place current; drops finished one-shots.
  void SyncVoices(AudioSystem& system);

 private:
  AudioSystem* System() const;
  void ReleaseVoices();

  friend class AudioSystem;
  std::unique_ptr<AudioVoice> main_;
  std::vector<std::unique_ptr<AudioVoice>> oneShots_;
  bool registered_ = false;
};

}  // namespace engine
