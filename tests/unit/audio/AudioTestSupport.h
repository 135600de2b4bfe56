/*
 * Lets audio tests check what is actually heard: they play generated tones in the engine, record
 * its output to a WAV file and measure the samples. A test derives from CaptureTest, makes clips
 * and sources, lets game time pass, then calls Finish to close the file and get a Capture. The
 * Capture answers questions about level, start and pitch by time in seconds. Since recording
 * starts with the fixture, those seconds are the game clock's.
 */
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Node.h"
#include "support/EngineFixture.h"

namespace audio_test {

constexpr int kRate = engine::AudioSystem::kSampleRate;

// A mono sine tone written as a WAV file.
inline std::filesystem::path WriteTone(const std::filesystem::path& path, double frequency, double seconds,
                                       double amplitude, int rate = kRate) {
  // The length is cut to whole samples. Amplitudes up to 1 fit into 16 bits: 0.8 peaks at 26214.
  std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
  }
  EXPECT_TRUE(engine::WavWriter::Write(path, samples, 1, rate));
  return path;
}

// A captured file read back with SDL's own WAV reader: stereo frames as floats.
struct Capture {
  int channels = 0;
  int rate = 0;
  std::vector<float> left, right;

  // An unreadable file fails the test but still returns an empty capture, for which the peaks are
  // 0 and Onset is -1.
  static Capture Read(const std::filesystem::path& path) {
    Capture capture;
    SDL_AudioSpec layout{};
    Uint8* loaded = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &layout, &loaded, &length)) {
      ADD_FAILURE() << "capture unreadable: " << SDL_GetError();
      return capture;
    }
    EXPECT_EQ(layout.format, AUDIO_S16LSB);
    capture.channels = layout.channels;
    capture.rate = layout.freq;
    // SDL allocated this memory, so SDL_FreeWAV has to release it. The samples are copied out
    // before that happens on return.
    std::unique_ptr<Uint8, void (*)(Uint8*)> buffer(loaded, SDL_FreeWAV);
    auto* samples = reinterpret_cast<const int16_t*>(buffer.get());
    // The length is in bytes: two per sample, so four per stereo frame.
    size_t frames = length / 2 / layout.channels;
    for (size_t f = 0; f < frames; ++f) {
      capture.left.push_back(samples[f * layout.channels] / 32767.0f);
      // The right side is the last channel, so a mono file would fill both sides alike.
      capture.right.push_back(samples[f * layout.channels + layout.channels - 1] / 32767.0f);
    }
    return capture;
  }

  // Turns a time into a frame index, cut off at the end of the capture so that a range reaching
  // too far stays in bounds. Times must not be negative.
  size_t At(double seconds) const { return std::min(static_cast<size_t>(seconds * rate), left.size()); }
  float Peak(double from, double to) const {
    float peak = 0;
    for (size_t i = At(from); i < At(to); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    return peak;
  }
  float PeakLeft(double from, double to) const {
    float peak = 0;
    for (size_t i = At(from); i < At(to); ++i) peak = std::max(peak, std::fabs(left[i]));
    return peak;
  }
  float PeakRight(double from, double to) const {
    float peak = 0;
    for (size_t i = At(from); i < At(to); ++i) peak = std::max(peak, std::fabs(right[i]));
    return peak;
  }
  // The first frame at or after `from` louder than the threshold, in seconds.
  double Onset(double from, float threshold = 0.01f) const {
    for (size_t i = At(from); i < left.size(); ++i) {
      if (std::fabs(left[i]) > threshold || std::fabs(right[i]) > threshold) return static_cast<double>(i) / rate;
    }
    // Nothing was loud enough; a real onset is never negative.
    return -1;
  }
  // Measures pitch on the left channel. A sine crosses zero twice per period, so 300 Hz over 0.8 s
  // gives about 480.
  int ZeroCrossings(double from, double to) const {
    int count = 0;
    for (size_t i = At(from) + 1; i < At(to); ++i) {
      if ((left[i - 1] < 0) != (left[i] < 0)) ++count;
    }
    return count;
  }
};

// A headless engine whose sound is captured to a file from game time 0, with a
// listener at the origin looking along +z.
class CaptureTest : public testing_support::EngineTest {
 protected:
  CaptureTest() {
    capturePath_ = tempDir() / "capture.wav";
    EXPECT_TRUE(audio().StartCapture(capturePath_));
    listener_ = engine::CreateObject("Camera")->AddComponent<engine::AudioListener>();
  }

  engine::AudioSystem& audio() { return engine::AudioSystem::Current(); }
  engine::AudioListener& listener() { return *listener_; }

  // The scene object holds the source, so the reference is good only as long as that object lives.
  engine::AudioSource& MakeSource(const std::string& name, const engine::AudioClip& clip, glm::vec3 position = {}) {
    auto* object = engine::CreateObject(name);
    object->node().SetPosition(position);
    auto* source = object->AddComponent<engine::AudioSource>();
    source->clip = clip;
    return *source;
  }

  // The name is also the file name: a second tone of the same name in one test overwrites the
  // first file.
  engine::AudioClip Tone(const std::string& name, double frequency, double seconds, double amplitude) {
    return engine::AudioClip::Load(WriteTone(tempDir() / (name + ".wav"), frequency, seconds, amplitude).string());
  }

  // The capture must be stopped before the file is read, so this comes after the last sound to be
  // measured.
  Capture Finish() {
    audio().StopCapture();
    return Capture::Read(capturePath_);
  }

 private:
  std::filesystem::path capturePath_;
  engine::AudioListener* listener_ = nullptr;
};

}  // namespace audio_test
