/*
 * Mixes the game's voices through OpenAL, either to a sound card or to a loopback device rendered
 * in step with game time for capture to a file. EnsureContext sets up the mixer once, on first
 * need; voices then borrow sources from a pool and share buffers made per clip. Voices without a
 * source, because nobody listens or no more can be had, keep time through playhead instead.
 * BeginFrame advances those and renders the loopback; EndFrame applies the listener, syncs the
 * voices and now and then sweeps buffers. The output can change only while anyAllocated is false.
 */
#include "platform/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace engine {

namespace {

// Bounds the scratch buffer: 10000 outstanding frames are rendered as 4096, 4096 and 1808.
constexpr int kRenderChunkFrames = 4096;
constexpr uint64_t kFramesBetweenBufferSweeps = 600;

ALCdevice* AsDevice(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* AsContext(void* p) { return static_cast<ALCcontext*>(p); }

// Game coordinates (x right, y up, z forward) to the sound library's listener space
// (x right, y up, z backward).
glm::vec3 ToLibrarySpace(const glm::vec3& v) { return glm::vec3(v.x, v.y, -v.z); }

// Clamping first keeps loud mixes from wrapping: 1.5 gives 32767, and 0.5 gives 16383.5, rounded
// to 16384.
int16_t ToSample(float value) {
  float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
  return static_cast<int16_t>(std::lround(scaled));
}

// The sound library prints its own errors to the console (one when there is no sound card);
// the game's log says what matters. Whoever sets ALSOFT_LOGLEVEL still gets them.
void QuietSoundLibraryConsole() { setenv("ALSOFT_LOGLEVEL", "0", 0); }

// While the sound library looks for a sound card, the system sound library prints a line for
// each configuration step it cannot evaluate: a dozen on a machine without a card. The game
// says once in its log that there is none; those lines are kept off the console, and the
// system sound library's own printing comes back once the search is over.
class QuietSoundCardSearch {
 public:
  QuietSoundCardSearch() {
    systemSound_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (systemSound_) setHandler_ = reinterpret_cast<SetHandler>(dlsym(systemSound_, "snd_lib_error_set_handler"));
    if (setHandler_) setHandler_(&Silent);
  }
  ~QuietSoundCardSearch() {
    // A null handler restores the library's default, and must be set before dlclose drops our hold
    // on it.
    if (setHandler_) setHandler_(nullptr);
    if (systemSound_) dlclose(systemSound_);
  }
  QuietSoundCardSearch(const QuietSoundCardSearch&) = delete;
  QuietSoundCardSearch& operator=(const QuietSoundCardSearch&) = delete;

 private:
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(ErrorHandler);
  static void Silent(const char*, int, const char*, int, const char*, ...) {}
  void* systemSound_ = nullptr;
  SetHandler setHandler_ = nullptr;
};

}  // namespace

void AudioSystem::DeviceCloser::operator()(void* device) const { alcCloseDevice(AsDevice(device)); }

void AudioSystem::ContextDestroyer::operator()(void* context) const {
  if (alcGetCurrentContext() == AsContext(context)) alcMakeContextCurrent(nullptr);
  alcDestroyContext(AsContext(context));
}

AudioSystem::AudioSystem() = default;

AudioSystem::~AudioSystem() {
  capture_.Close();
  DestroyContext();
}

AudioSystem& AudioSystem::Current() { return Engine::Current().System<AudioSystem>(); }

// ---- device and context ----------------------------------------------------------

bool AudioSystem::EnsureContext() {
  // The first outcome sticks, a failure included, until OpenDevice or StartCapture clears
  // initialised_.
  if (initialised_) return output_ != AudioOutput::None;
  initialised_ = true;
  QuietSoundLibraryConsole();
  // A missing sound card falls through to the loopback mixer, so output_ may end up other than
  // requested.
  if (output_ == AudioOutput::Device && CreateDeviceContext()) return true;
  if (CreateLoopback()) return true;
  output_ = AudioOutput::None;
  spdlog::error("No sound mixer could be set up; the game runs silent");
  return false;
}

// Members are assigned only once device and context both exist; on an earlier return the local
// pointers close what was opened.
bool AudioSystem::CreateLoopback() {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !render) return false;
  std::unique_ptr<void, DeviceCloser> device(open(nullptr));
  if (!device) return false;
  // Two float channels at kSampleRate, which is what RenderLoopback sizes its buffer for; the 0
  // ends the list.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               kSampleRate,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT,
                               ALC_FALSE,
                               0};
  std::unique_ptr<void, ContextDestroyer> context(alcCreateContext(AsDevice(device.get()), attributes));
  if (!context) return false;
  device_ = std::move(device);
  context_ = std::move(context);
  renderSamples_ = reinterpret_cast<void*>(render);
  output_ = AudioOutput::Loopback;
  // Rendering begins at the present game time, so the time already gone is not mixed.
  renderedSamples_ = std::llround(Engine::Current().time().time() * kSampleRate);
  MakeCurrent();
  alDistanceModel(AL_NONE);  // distance falls off by our own rule
  alDopplerFactor(0.0f);
  return true;
}

bool AudioSystem::CreateDeviceContext() {
  std::unique_ptr<void, DeviceCloser> device;
  {
    // The inner scope ends the quiet period as soon as the device has been tried, before anything
    // is logged.
    QuietSoundCardSearch quiet;
    device.reset(alcOpenDevice(nullptr));
  }
  if (!device) {
    spdlog::info("No sound card; the game plays silent");
    return false;
  }
  std::unique_ptr<void, ContextDestroyer> context(alcCreateContext(AsDevice(device.get()), nullptr));
  if (!context) return false;
  device_ = std::move(device);
  context_ = std::move(context);
  output_ = AudioOutput::Device;
  MakeCurrent();
  alDistanceModel(AL_NONE);
  alDopplerFactor(0.0f);
  const ALCchar* name = alcGetString(AsDevice(device_.get()), ALC_DEVICE_SPECIFIER);
  spdlog::info("Sound card: {}", name ? name : "default");
  return true;
}

// Sources go before the buffers, since a buffer attached to a source cannot be deleted, and the
// context before the device it belongs to.
void AudioSystem::DestroyContext() {
  if (!context_) return;
  MakeCurrent();
  for (unsigned source : freeSources_) alDeleteSources(1, &source);
  freeSources_.clear();
  for (auto& [key, buffers] : buffers_) {
    if (buffers.mono) alDeleteBuffers(1, &buffers.mono);
    if (buffers.stereo) alDeleteBuffers(1, &buffers.stereo);
  }
  buffers_.clear();
  context_.reset();
  device_.reset();
  renderSamples_ = nullptr;
}

// OpenAL calls act on whichever context is current, so this has to run before them; false means
// there is no mixer.
bool AudioSystem::MakeCurrent() {
  if (!context_) return false;
  if (alcGetCurrentContext() != AsContext(context_.get())) alcMakeContextCurrent(AsContext(context_.get()));
  return true;
}

bool AudioSystem::OpenDevice() {
  if (capturing()) {
    spdlog::info("Sound is being captured to a file; the sound card stays silent");
    return false;
  }
  if (initialised_) {
    if (output_ == AudioOutput::Device) return true;
    // Voices hold source numbers that belong to the old context, so it cannot be replaced under
    // them.
    if (anyAllocated()) {
      spdlog::error("The sound card must be opened before the first sound plays");
      return false;
    }
    DestroyContext();
    initialised_ = false;
  }
  // A request only: EnsureContext may settle on Loopback or None, and the return value tells.
  output_ = AudioOutput::Device;
  EnsureContext();
  Engine::Current().SetHeard(Audible());
  return output_ == AudioOutput::Device;
}

bool AudioSystem::StartCapture(const std::filesystem::path& file) {
  if (initialised_ && output_ == AudioOutput::Device) {
    if (anyAllocated()) {
      spdlog::error("Sound capture must start before the first sound plays");
      return false;
    }
    DestroyContext();
    initialised_ = false;
    output_ = AudioOutput::Loopback;
  }
  if (!EnsureContext() || output_ != AudioOutput::Loopback) {
    spdlog::error("Sound capture needs the loopback mixer, which is not available");
    return false;
  }
  // A voice started while nobody listened has no mixer source and would be missing from the file,
  // hence the check of anyStarted too.
  if (anyAllocated() || anyStarted()) {
    spdlog::error("Sound capture must start before the first sound plays");
    return false;
  }
  if (!capture_.Open(file, 2, kSampleRate)) return false;
  // Nothing was mixed while nobody listened: the capture starts at the current game time.
  renderedSamples_ = std::llround(Engine::Current().time().time() * kSampleRate);
  spdlog::info("Capturing sound to {}", file.string());
  Engine::Current().SetHeard(true);
  return true;
}

void AudioSystem::StopCapture() {
  capture_.Close();
  Engine::Current().SetHeard(Audible());
}

// A loopback mixer without an open capture is heard by no one; StartVoice then takes no source and
// lets the voice keep time alone.
bool AudioSystem::Audible() const { return output_ == AudioOutput::Device || capture_.isOpen(); }

bool AudioSystem::anyStarted() const {
  for (const auto& ref : sources_) {
    const AudioSource* source = ref.Get();
    if (!source) continue;
    if (source->main_ && source->main_->started) return true;
    for (const auto& voice : source->oneShots_) {
      if (voice->started) return true;
    }
  }
  return false;
}

AudioOutput AudioSystem::output() {
  EnsureContext();
  return output_;
}

void AudioSystem::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  ApplyListener();
}

// ---- listeners -----------------------------------------------------------------------

void AudioSystem::ListenerEnabled(AudioListener& listener) {
  // Removing it first avoids a duplicate and moves it to the end, where activeListener looks
  // first.
  ListenerDisabled(listener);
  listeners_.emplace_back(&listener);
}

void AudioSystem::ListenerDisabled(AudioListener& listener) {
  std::erase_if(listeners_, [&](const Ref<AudioListener>& l) { return l.Get() == &listener || !l; });
}

// Walks from the newest: with A enabled and then B, B hears; once B is disabled, A does again.
AudioListener* AudioSystem::activeListener() const {
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
    if (AudioListener* listener = it->Get(); listener && listener->isLive()) return listener;
  }
  return nullptr;
}

AudioSystem::ListenerPose AudioSystem::CurrentListenerPose() const {
  ListenerPose pose;
  if (AudioListener* listener = activeListener()) {
    pose.present = true;
    pose.position = listener->node().position();
    pose.rotation = listener->node().rotation();
  }
  return pose;
}

void AudioSystem::ApplyListener() {
  if (!MakeCurrent()) return;
  alListenerf(AL_GAIN, activeListener() ? volume_ : 0.0f);
}

// ---- sources and voices ---------------------------------------------------------------

void AudioSystem::Register(AudioSource& source) { sources_.emplace_back(&source); }

void AudioSystem::Unregister(AudioSource& source) {
  std::erase_if(sources_, [&](const Ref<AudioSource>& s) { return s.Get() == &source || !s; });
}

// Returns 0 when no source can be had, and the voice then keeps time silently. Pooled sources are
// reused before new ones are made.
unsigned AudioSystem::AcquireSource() {
  if (!MakeCurrent()) return 0;
  unsigned source = 0;
  if (!freeSources_.empty()) {
    source = freeSources_.back();
    freeSources_.pop_back();
  } else {
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
      if (!warnedNoSources_) spdlog::warn("Too many sounds at once; the newest keep time silently");
      warnedNoSources_ = true;
      return 0;
    }
    // Positions are relative to the listener, because UpdateVoice works out the listener's view
    // itself. Sources from the pool keep the setting.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  }
  ++sourcesInUse_;
  return source;
}

void AudioSystem::ReleaseSource(unsigned source) {
  if (!source || !MakeCurrent()) return;
  alSourceStop(source);
  // Detaching the buffer allows DeleteUnusedBuffers to delete it later.
  alSourcei(source, AL_BUFFER, 0);
  freeSources_.push_back(source);
  --sourcesInUse_;
}

// Entries are keyed by address and hold a weak reference; each clip can have a mono and a stereo
// buffer, made on first use.
unsigned AudioSystem::BufferFor(const std::shared_ptr<const AudioClipData>& clip, bool spatial) {
  Buffers& buffers = buffers_[clip.get()];
  if (buffers.clip.expired()) {
    // A new clip, or an old one whose address was reused: start afresh.
    if (buffers.mono) alDeleteBuffers(1, &buffers.mono);
    if (buffers.stereo) alDeleteBuffers(1, &buffers.stereo);
    buffers = Buffers{clip, 0, 0};
  }
  unsigned& buffer = spatial ? buffers.mono : buffers.stereo;
  if (buffer) return buffer;
  // 3D voices are panned from one channel; 2D voices play two untouched channels.
  std::vector<int16_t> samples;
  size_t frames = clip->frames();
  if (spatial) {
    samples.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
      // The sum is made in int and cannot overflow: 30000 and 20000 average to 25000.
      samples[f] = clip->channels == 2 ? static_cast<int16_t>((clip->samples[2 * f] + clip->samples[2 * f + 1]) / 2)
                                       : clip->samples[f];
    }
  } else {
    samples.resize(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
      samples[2 * f] = clip->channels == 2 ? clip->samples[2 * f] : clip->samples[f];
      samples[2 * f + 1] = clip->channels == 2 ? clip->samples[2 * f + 1] : clip->samples[f];
    }
  }
  alGetError();
  alGenBuffers(1, &buffer);
  alBufferData(buffer, spatial ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
               static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    spdlog::error("Audio clip \"{}\" cannot be played", clip->name);
    if (buffer) alDeleteBuffers(1, &buffer);
    // With 0, StartVoice does not play, VoicePlaying finds the source not playing, and the next
    // SyncVoices drops the voice; a later start tries again.
    buffer = 0;
  }
  return buffer;
}

void AudioSystem::DeleteUnusedBuffers() {
  if (!MakeCurrent()) return;
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      if (it->second.mono) alDeleteBuffers(1, &it->second.mono);
      if (it->second.stereo) alDeleteBuffers(1, &it->second.stereo);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

void AudioSystem::StartVoice(AudioVoice& voice, const AudioSource& owner) {
  // The kind is fixed here, as it decides which buffer is used; UpdateVoice places only spatial
  // voices.
  voice.spatial = owner.positional > 0;
  voice.playhead = 0;
  voice.started = true;
  if (!activeListener() && !warnedNoListener_) {
    spdlog::warn("No audio listener is active; sounds are silent");
    warnedNoListener_ = true;
  }
  // started is already set, so a voice leaving here or below without a source still runs by
  // playhead.
  if (!EnsureContext() || !Audible()) return;
  voice.source = AcquireSource();
  if (!voice.source) return;
  unsigned buffer = BufferFor(voice.clip, voice.spatial);
  alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
  // Level, pitch and place are set before playing, so the sound does not begin with values left by
  // the source's last user.
  UpdateVoice(voice, owner);
  ApplyListener();
  if (buffer) alSourcePlay(voice.source);
}

// Can be repeated, since ReleaseSource ignores 0. Dropping the clip lets its weak reference in
// buffers_ expire once no one else holds it.
void AudioSystem::StopVoice(AudioVoice& voice) {
  ReleaseSource(voice.source);
  voice.source = 0;
  voice.started = false;
  voice.clip.reset();
}

// With a source the mixer decides; without one the voice plays until playhead reaches the clip's
// length, or for ever when looping.
bool AudioSystem::VoicePlaying(const AudioVoice& voice) {
  if (!voice.started || !voice.clip) return false;
  if (voice.source && MakeCurrent()) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  return voice.loop || voice.playhead < voice.clip->length();
}

double AudioSystem::VoiceTime(const AudioVoice& voice) {
  if (!voice.started || !voice.clip) return 0;
  if (voice.source && MakeCurrent()) {
    ALfloat seconds = 0;
    alGetSourcef(voice.source, AL_SEC_OFFSET, &seconds);
    return seconds;
  }
  double length = voice.clip->length();
  if (length <= 0) return 0;
  // At playhead 7.5 in a 3 second clip, a looping voice reports 1.5 and a single one 3.
  return voice.loop ? std::fmod(voice.playhead, length) : std::min(voice.playhead, length);
}

void AudioSystem::UpdateVoice(AudioVoice& voice, const AudioSource& owner) {
  // Stored before the early return, because AdvanceTimekeepingVoices needs the pitch of voices
  // without a source.
  voice.pitch = std::max(owner.pitch, 0.0f);
  if (!voice.source || !MakeCurrent()) return;
  float gain = owner.mute ? 0.0f : std::max(owner.volume, 0.0f) * voice.volumeScale;
  glm::vec3 pan(0, 0, 1);
  if (voice.spatial) {
    float blend = std::clamp(owner.positional, 0.0f, 1.0f);
    ListenerPose listener = CurrentListenerPose();
    // The offset is turned into the listener's own axes, as sources are listener-relative. Without
    // a listener it is 0 and ApplyListener mutes the output.
    glm::vec3 offset = listener.present
                           ? glm::inverse(listener.rotation) * (owner.node().position() - listener.position)
                           : glm::vec3(0.0f);
    float distance = glm::length(offset);
    float nearest = std::max(owner.minDistance, 1e-3f);
    // clamp needs its lower bound not above the upper one, even when maxDistance is smaller than
    // minDistance.
    float farthest = std::max(owner.maxDistance, nearest);
    float falloff = nearest / std::clamp(distance, nearest, farthest);
    // At distance 4 with minDistance 1, falloff is 0.25; a blend of 0.5 gives 1 - 0.75 * 0.5 =
    // 0.625. Beyond maxDistance the level stays constant instead of reaching 0.
    gain *= 1.0f + (falloff - 1.0f) * blend;
    glm::vec3 direction = distance > 1e-4f ? offset / distance : glm::vec3(0, 0, 1);
    glm::vec3 blended = glm::vec3(0, 0, 1) + (direction - glm::vec3(0, 0, 1)) * blend;
    // A sound straight behind at blend 0.5 cancels the forward vector to length 0, which cannot be
    // normalised; the true direction is used then.
    pan = glm::length(blended) > 1e-4f ? glm::normalize(blended) : direction;
    glm::vec3 position = ToLibrarySpace(pan);
    alSource3f(voice.source, AL_POSITION, position.x, position.y, position.z);
  }
  alSourcef(voice.source, AL_GAIN, gain);
  alSourcef(voice.source, AL_PITCH, std::max(voice.pitch, 1e-3f));
  alSourcei(voice.source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
}

// ---- the frame ---------------------------------------------------------------------------

void AudioSystem::BeginFrame() {
  Engine::Current().SetHeard(Audible());
  float dt = Engine::Current().time().frameTime();
  AdvanceTimekeepingVoices(dt);
  if (initialised_ && output_ == AudioOutput::Loopback && capture_.isOpen()) RenderLoopback();
}

void AudioSystem::AdvanceTimekeepingVoices(float dt) {
  for (const auto& ref : sources_) {
    AudioSource* source = ref.Get();
    if (!source) continue;
    if (source->main_ && source->main_->started && !source->main_->source) {
      // A 0.02 s frame at pitch 1.5 advances the clip by 0.03 s.
      source->main_->playhead += dt * source->main_->pitch;
    }
    for (auto& voice : source->oneShots_) {
      if (voice->started && !voice->source) voice->playhead += dt * voice->pitch;
    }
  }
}

void AudioSystem::RenderLoopback() {
  if (!MakeCurrent() || !renderSamples_) return;
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_);
  // The target comes from absolute game time and not from summed frame times, so rounding errors
  // do not build up.
  int64_t target = std::llround(Engine::Current().time().time() * kSampleRate);
  while (renderedSamples_ < target) {
    int frames = static_cast<int>(std::min<int64_t>(target - renderedSamples_, kRenderChunkFrames));
    mixScratch_.resize(static_cast<size_t>(frames) * 2);
    render(AsDevice(device_.get()), mixScratch_.data(), frames);
    if (capture_.isOpen()) {
      captureScratch_.resize(mixScratch_.size());
      std::transform(mixScratch_.begin(), mixScratch_.end(), captureScratch_.begin(), ToSample);
      capture_.Append(captureScratch_.data(), captureScratch_.size());
    }
    renderedSamples_ += frames;
  }
}

// Dead references go first. Finished voices are noticed in SyncVoices, and the sweep comes last,
// so buffers whose clips were just released can go at once.
void AudioSystem::EndFrame() {
  std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
  if (!initialised_ && sources_.empty()) return;
  ApplyListener();
  for (size_t i = 0; i < sources_.size(); ++i) {
    if (AudioSource* source = sources_[i].Get()) source->SyncVoices(*this);
  }
  if (++framesSinceSweep_ >= kFramesBetweenBufferSweeps) {
    framesSinceSweep_ = 0;
    DeleteUnusedBuffers();
  }
}

}  // namespace engine
