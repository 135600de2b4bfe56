/*
 * Turns a sound name into shared, decoded 16-bit samples. Load and the scene-file reader FromJson
 * both go through LoadCached, which keeps one entry per name under a mutex; on a miss Decode finds
 * the file with Locate and picks a decoder by extension. The WAV path reads the bytes, checks the
 * header against the limits, and only then lets SDL load and convert them. Failures are cached as
 * entries too, so a broken file is not read again until ClearCache.
 */
#include "platform/audio/AudioClip.h"

#include <nlohmann/json.hpp>

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/audio/AudioDecoding.h"
#include "platform/resources/AssetPaths.h"

namespace engine {

namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// SDL's WAV reader hands back a buffer only SDL may free.
struct FreeWav {
  void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

struct CacheEntry {
  std::shared_ptr<const AudioClipData> data;  // null when the file could not be read
  std::string error;
};

struct ClipCache {
  std::mutex mutex;
  std::unordered_map<std::string, CacheEntry> byName;
};

ClipCache& LoadedClips() {
  static ClipCache cache;
  return cache;
}

bool HasAudioExtension(const std::filesystem::path& path) { return path.has_extension(); }

CacheEntry Decode(std::string_view nameOrPath) {
  CacheEntry entry;
  std::filesystem::path path = AudioClip::Locate(nameOrPath);
  if (path.empty()) {
    entry.error = "no such sound file";
    return entry;
  }
  auto data = std::make_shared<AudioClipData>();
  data->name = std::string(nameOrPath);
  std::string extension = path.extension().string();
  // tolower needs a value in the unsigned char range; a negative char would be undefined. ".OGG"
  // becomes ".ogg" here, and any other extension goes to the WAV decoder.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool ok = extension == ".ogg" ? audio_decoding::DecodeVorbis(path, *data, entry.error)
                                : audio_decoding::DecodeWav(path, *data, entry.error);
  if (ok && data->samples.empty()) {
    ok = false;
    entry.error = "the file holds no sound";
  }
  if (ok) entry.data = std::move(data);
  return entry;
}

// Looks the clip up in the cache, decoding it on first use; returns the entry.
CacheEntry LoadCached(std::string_view nameOrPath, bool& firstTime) {
  ClipCache& cache = LoadedClips();
  // Held through Decode as well, so two threads asking for one name decode it once; the second
  // waits. It also means Decode must not call back into the cache, since the mutex is not
  // recursive.
  std::lock_guard lock(cache.mutex);
  std::string key(nameOrPath);
  auto it = cache.byName.find(key);
  firstTime = it == cache.byName.end();
  if (firstTime) it = cache.byName.emplace(key, Decode(nameOrPath)).first;
  return it->second;
}

}  // namespace

namespace audio_decoding {

namespace {

// Little-endian whatever the machine: the bytes 44 AC 00 00 (hex) give 0x44 + 0xAC * 256 = 44100.
// Widening before the shift keeps the top byte out of a sign bit.
uint32_t ReadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}
uint16_t ReadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// What a WAV file's header promises, read before SDL is given the file.
struct WavHeader {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  size_t dataBytes = 0;
};

// Walks the chunks after the 12-byte RIFF header until it meets the data chunk, which counts only
// after a format chunk. Header fields are filled along the way; on false, error says why.
bool ReadWavHeader(std::span<const uint8_t> bytes, WavHeader& header, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return false;
  }
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + at;
    size_t size = ReadU32(chunk + 4);
    size_t available = bytes.size() - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > available) {
        error = "the sound format is cut short";
        return false;
      }
      // Offsets include the 8-byte chunk header: channels at 2 in the chunk's body, rate at 4,
      // bits at 14. The size check above guarantees 16 bytes there.
      header.channels = ReadU16(chunk + 10);
      header.sampleRate = static_cast<int>(ReadU32(chunk + 12));
      header.bitsPerSample = ReadU16(chunk + 22);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) break;
      if (size > available) {
        error = "the header claims " + std::to_string(size) + " bytes of sound, the file holds " +
                std::to_string(available);
        return false;
      }
      header.dataBytes = size;
      return true;
    }
    if (size > available) break;
    // Chunks are padded to an even length: a body of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  error = haveFormat ? "no sound data" : "no sound format";
  return false;
}

// The order matters, as the length check divides by the channels, rate and bits tested before it.
// A rate too large for int has turned negative by now and fails the < 1 test.
bool WithinLimits(const WavHeader& header, std::string& error) {
  if (header.channels < 1 || header.channels > kMaxChannels) {
    error = std::to_string(header.channels) + " channels (1 to " + std::to_string(kMaxChannels) + " are read)";
    return false;
  }
  if (header.sampleRate < 1 || header.sampleRate > kMaxSampleRate) {
    error = "a sample rate of " + std::to_string(header.sampleRate) + " Hz";
    return false;
  }
  if (header.bitsPerSample < 1 || header.bitsPerSample > 64) {
    error = std::to_string(header.bitsPerSample) + " bits a sample";
    return false;
  }
  double frames = static_cast<double>(header.dataBytes) * 8 / (header.bitsPerSample * header.channels);
  if (frames / header.sampleRate > kMaxSeconds) {
    error = "longer than " + std::to_string(static_cast<int>(kMaxSeconds / 60)) + " minutes";
    return false;
  }
  if (header.dataBytes == 0) {
    error = "the file holds no sound";
    return false;
  }
  return true;
}

}  // namespace

bool ReadSoundFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code code;
  uintmax_t size = std::filesystem::file_size(path, code);
  if (code) {
    error = code.message();
    return false;
  }
  if (size > kMaxFileBytes) {
    error = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return false;
  }
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.get());
  // The file may have shrunk since its size was taken; only the bytes really read are kept.
  bytes.resize(read);
  return true;
}

bool DecodeWav(const std::filesystem::path& path, AudioClipData& data, std::string& error) {
  std::vector<uint8_t> bytes;
  return ReadSoundFile(path, bytes, error) && DecodeWavBytes(bytes, data, error);
}

bool DecodeWavBytes(std::span<const uint8_t> bytes, AudioClipData& data, std::string& error) {
  WavHeader header;
  if (!ReadWavHeader(bytes, header, error) || !WithinLimits(header, error)) return false;
  SDL_AudioSpec layout{};
  Uint8* loaded = nullptr;
  Uint32 length = 0;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!source || !SDL_LoadWAV_RW(source, 1, &layout, &loaded, &length)) {
    error = SDL_GetError();
    return false;
  }
  std::unique_ptr<Uint8, FreeWav> buffer(loaded);
  if (!buffer || length == 0) {
    error = "the file holds no sound";
    return false;
  }
  int channels = layout.channels >= 2 ? 2 : 1;
  SDL_AudioCVT convert;
  if (SDL_BuildAudioCVT(&convert, layout.format, layout.channels, layout.freq, AUDIO_S16SYS,
                        static_cast<Uint8>(channels), layout.freq) < 0) {
    error = SDL_GetError();
    return false;
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate step: len_mult
  // times the input.
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(convert.len_mult, 1)));
  std::copy(buffer.get(), buffer.get() + length, work.begin());
  buffer.reset();
  convert.buf = work.data();
  convert.len = static_cast<int>(length);
  if (convert.needed && SDL_ConvertAudio(&convert) < 0) {
    error = SDL_GetError();
    return false;
  }
  // len_cvt is set by the conversion, so without one the loaded length counts.
  size_t bytesOut = convert.needed ? static_cast<size_t>(convert.len_cvt) : static_cast<size_t>(length);
  // Whole frames only: 10 bytes of stereo make 2 frames, and the last 2 bytes are dropped.
  size_t frames = bytesOut / (sizeof(int16_t) * static_cast<size_t>(channels));
  if (frames == 0) {
    error = "the file holds no sound";
    return false;
  }
  // Checked again on the decoded length, which for a compressed WAV can differ from the header's
  // estimate.
  if (static_cast<double>(frames) / layout.freq > kMaxSeconds) {
    error = "longer than " + std::to_string(static_cast<int>(kMaxSeconds / 60)) + " minutes";
    return false;
  }
  data.channels = channels;
  data.sampleRate = layout.freq;
  data.samples.resize(frames * static_cast<size_t>(channels));
  std::memcpy(data.samples.data(), work.data(), data.samples.size() * sizeof(int16_t));
  return true;
}

}  // namespace audio_decoding

// An absolute path is taken as it is. A relative one with an extension is looked for under sounds,
// then from the asset root; without one, .wav is tried before .ogg. "loop.v2" counts as having an
// extension, so nothing is appended to it.
std::filesystem::path AudioClip::Locate(std::string_view nameOrPath) {
  if (nameOrPath.empty()) return {};
  std::filesystem::path given(nameOrPath);
  std::error_code ignored;
  std::vector<std::filesystem::path> candidates;
  if (given.is_absolute()) {
    candidates.push_back(given);
  } else {
    std::filesystem::path underSounds = AssetPaths::Resolve("sounds") / given;
    if (HasAudioExtension(given)) {
      candidates.push_back(underSounds);
      candidates.push_back(AssetPaths::Resolve(nameOrPath));
    } else {
      for (const char* extension : {".wav", ".ogg"}) {
        candidates.push_back(std::filesystem::path(underSounds).concat(extension));
      }
    }
  }
  for (const auto& candidate : candidates) {
    if (std::filesystem::is_regular_file(candidate, ignored)) return candidate;
  }
  return {};
}

// Only the call that first decodes a name logs its failure; later ones return an empty clip
// quietly.
AudioClip AudioClip::Load(std::string_view nameOrPath) {
  if (nameOrPath.empty()) return {};
  bool firstTime = false;
  CacheEntry entry = LoadCached(nameOrPath, firstTime);
  if (!entry.data && firstTime) spdlog::error("Audio clip \"{}\" cannot be loaded: {}", nameOrPath, entry.error);
  return AudioClip(entry.data);
}

AudioClip AudioClip::FromSamples(std::string name, std::vector<int16_t> samples, int channels, int sampleRate) {
  auto data = std::make_shared<AudioClipData>();
  data->name = std::move(name);
  data->channels = channels >= 2 ? 2 : 1;
  data->sampleRate = sampleRate;
  data->samples = std::move(samples);
  return AudioClip(std::move(data));
}

// Clips already handed out keep their samples through the shared pointer; loading the same name
// afterwards makes new data, unequal to theirs.
void AudioClip::ClearCache() {
  ClipCache& cache = LoadedClips();
  std::lock_guard lock(cache.mutex);
  cache.byName.clear();
}

const std::string& AudioClip::name() const {
  static const std::string kNone;
  return data_ ? data_->name : kNone;
}

// Throws for each failing field, whether or not the name failed before, as the cached entry keeps
// its error. v is already the empty clip by then.
void FieldTraits<AudioClip>::FromJson(AudioClip& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v = AudioClip();
    return;
  }
  if (!j.is_string()) detail::ThrowType("a sound name", j);
  std::string name = j.get<std::string>();
  bool firstTime = false;
  CacheEntry entry = LoadCached(name, firstTime);
  v = AudioClip(entry.data);
  if (!entry.data) throw FieldError("audio clip \"" + name + "\" cannot be loaded: " + entry.error);
}

void FieldTraits<AudioClip>::Write(const AudioClip& v, Json& out) {
  if (v.data()) {
    out = v.name();
  } else {
    out = nullptr;
  }
}

}  // namespace engine
