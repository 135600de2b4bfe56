#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"

namespace engine {

// Decoded sound: 16-bit samples, interleaved when there are two channels.
struct AudioClipData {
  std::string name;
  int channels = 1;  // 1 or 2
  int sampleRate = 0;
  std::vector<int16_t> samples;

  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double length() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// A sound clip: a shared handle to decoded samples (copying it is cheap). An empty
// clip plays nothing.
//
// Clips load by name from assets/sounds ("countdown" finds sounds/countdown.wav or
// .ogg; "engine/loop.wav" or an absolute path work too), decoded once and cached.
// WAV (any format SDL reads) and Ogg Vorbis are understood. A missing or broken
// file gives one error line and an empty clip. In scene files a clip field holds
// that name.
class AudioClip {
 public:
  AudioClip() = default;
  explicit AudioClip(std::shared_ptr<const AudioClipData> data) : data_(std::move(data)) {}

  static AudioClip Load(std::string_view nameOrPath);
  // A clip made in code (generated tones); samples are interleaved for two channels.
  static AudioClip FromSamples(std::string name, std::vector<int16_t> samples, int channels, int sampleRate);
  // Finds the file Load would read; empty when there is none.
  static std::filesystem::path Locate(std::string_view nameOrPath);
  // Forgets cached clips (a test rewriting a file under the same name).
  static void ClearCache();

  explicit operator bool() const { return data_ && !data_->samples.empty(); }
  const std::string& name() const;
  float length() const { return data_ ? static_cast<float>(data_->length()) : 0.0f; }
  int channels() const { return data_ ? data_->channels : 0; }
  int frequency() const { return data_ ? data_->sampleRate : 0; }
  size_t samples() const { return data_ ? data_->frames() : 0; }
  const std::shared_ptr<const AudioClipData>& data() const { return data_; }

  friend bool operator==(const AudioClip& a, const AudioClip& b) { return a.data_ == b.data_; }

 private:
  std::shared_ptr<const AudioClipData> data_;
};

// Clip fields load from a clip name and are written back as that name.
template <>
struct FieldTraits<AudioClip> {
  static constexpr const char* name = "audio clip";
  static void FromJson(AudioClip& v, const Json& j, LoadContext& context);
  static void Write(const AudioClip& v, Json& out);
};

}  // namespace engine
