#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"

namespace engine {

class AudioSource;
class AudioListener;

// Where the mix goes.
enum class AudioOutput {
  Loopback,  // mixed in step with game time; silent, or written to the capture file
  Device,    // the sound card, in real time
  None,      // no sound library at all: sources only keep time
};

// One sound being played by a source: its main clip or one of its one-shots.
struct AudioVoice {
  unsigned source = 0;  // the sound library's source; 0 when only keeping time
  std::shared_ptr<const AudioClipData> clip;
  bool loop = false;
  bool spatial = false;   // chosen when it starts: 3D (panned, attenuated) or plain 2D
  float volumeScale = 1;  // one-shots' own scale
  float pitch = 1;
  double playhead = 0;  // seconds into the clip, when only keeping time
  bool started = false;
};

// The game's audio: the sound library's device and context, the listener, the global
// volume, and the mix.
//
// Unless the app opens the sound card (OpenDevice), the mix runs on a loopback device:
// each frame renders exactly the samples of the game time that passed, so headless
// runs, tests and captures hear the same thing every time, and sources finish when
// their clip would have ended by the game clock. StartCapture writes that mix to a
// 16-bit stereo WAV at 48 kHz. With neither the sound card nor a capture nobody can
// hear the mix, so nothing is mixed: every voice only keeps time by the game clock.
//
// Levels: a 2D source (positional 0) puts volume × sample on both channels. A 3D
// source is panned around the active listener and falls off as
// minDistance / distance between minDistance and maxDistance (and stays at that
// level beyond). Only the active listener (the last one enabled) hears; with none,
// everything is silent. The global volume scales the whole mix.
class AudioSystem : public EngineSystem {
 public:
  static constexpr int kSampleRate = 48000;

  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem& Current();

  // Call before the first sound. True when the sound card is open; otherwise the
  // game stays on the silent loopback mix.
  bool OpenDevice();
  // Writes what the game plays from now on to a WAV file (the mix then stays off the
  // sound card). Call before the first sound when the sound card is open.
  bool StartCapture(const std::filesystem::path& file);
  void StopCapture();
  bool capturing() const { return capture_.isOpen(); }
  // Whether anyone can hear the game (the sound card is open or the mix is captured);
  // otherwise voices only keep time, and sounds nobody hears need not be worked out.
  // The engine's heard() says the same to those who have no sound of their own.
  bool Audible() const;
  AudioOutput output();

  // The global output volume, 0..1.
  void SetVolume(float volume);
  float volume() const { return volume_; }

  AudioListener* activeListener() const;

  void BeginFrame() override;
  void EndFrame() override;

  // ---- used by AudioSource and AudioListener ----
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void ListenerEnabled(AudioListener& listener);
  void ListenerDisabled(AudioListener& listener);
  void StartVoice(AudioVoice& voice, const AudioSource& owner);
  void StopVoice(AudioVoice& voice);
  bool VoicePlaying(const AudioVoice& voice);
  double VoiceTime(const AudioVoice& voice);
  void UpdateVoice(AudioVoice& voice, const AudioSource& owner);

 private:
  struct Buffers {
    std::weak_ptr<const AudioClipData> clip;
    unsigned mono = 0;    // for 3D voices
    unsigned stereo = 0;  // for 2D voices
  };
  struct ListenerPose {
    bool present = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
  };

  bool EnsureContext();
  bool CreateLoopback();
  bool CreateDeviceContext();
  void DestroyContext();
  bool MakeCurrent();
  unsigned AcquireSource();
  void ReleaseSource(unsigned source);
  unsigned BufferFor(const std::shared_ptr<const AudioClipData>& clip, bool spatial);
  void DeleteUnusedBuffers();
  ListenerPose CurrentListenerPose() const;
  void ApplyListener();
  void RenderLoopback();
  void AdvanceTimekeepingVoices(float dt);
  bool anyAllocated() const { return !buffers_.empty() || sourcesInUse_ > 0; }
  bool anyStarted() const;

  // The sound library's handles, closed by their deleters (the context before the device).
  struct DeviceCloser {
    void operator()(void* device) const;  // ALCdevice*
  };
  struct ContextDestroyer {
    void operator()(void* context) const;  // ALCcontext*
  };
  std::unique_ptr<void, DeviceCloser> device_;
  std::unique_ptr<void, ContextDestroyer> context_;
  AudioOutput output_ = AudioOutput::Loopback;
  bool initialised_ = false;
  void* renderSamples_ = nullptr;  // the loopback render function
  int64_t renderedSamples_ = 0;    // loopback frames mixed so far, counted from game time 0
  std::vector<float> mixScratch_;
  std::vector<int16_t> captureScratch_;
  WavWriter capture_;

  float volume_ = 1;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<AudioListener>> listeners_;  // enabled, oldest first; the last one hears
  std::vector<unsigned> freeSources_;
  int sourcesInUse_ = 0;
  std::unordered_map<const AudioClipData*, Buffers> buffers_;
  uint64_t framesSinceSweep_ = 0;
  bool warnedNoListener_ = false;
  bool warnedNoSources_ = false;
};

}  // namespace engine
