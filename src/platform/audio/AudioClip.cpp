#include "platform/audio/AudioClip.h"

#include <nlohmann/json.hpp>

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/audio/AudioDecoding.h"
#include "platform/resources/AssetPaths.h"

namespace engine {

namespace {

struct CacheEntry {
  std::shared_ptr<const AudioClipData> data;  // null when the file could not be read
  std::string error;
};

struct ClipCache {
  std::mutex mutex;
  std::unordered_map<std::string, CacheEntry> byName;
};

ClipCache& Cache() {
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
  ClipCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  std::string key(nameOrPath);
  auto it = cache.byName.find(key);
  firstTime = it == cache.byName.end();
  if (firstTime) it = cache.byName.emplace(key, Decode(nameOrPath)).first;
  return it->second;
}

}  // namespace

namespace audio_decoding {

bool DecodeWav(const std::filesystem::path& path, AudioClipData& data, std::string& error) {
  SDL_AudioSpec layout{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &layout, &buffer, &length)) {
    error = SDL_GetError();
    return false;
  }
  int channels = layout.channels >= 2 ? 2 : 1;
  SDL_AudioCVT convert;
  if (SDL_BuildAudioCVT(&convert, layout.format, layout.channels, layout.freq, AUDIO_S16SYS, static_cast<Uint8>(channels),
                        layout.freq) < 0) {
    error = SDL_GetError();
    SDL_FreeWAV(buffer);
    return false;
  }
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(convert.len_mult, 1)));
  std::copy(buffer, buffer + length, work.begin());
  SDL_FreeWAV(buffer);
  convert.buf = work.data();
  convert.len = static_cast<int>(length);
  if (convert.needed && SDL_ConvertAudio(&convert) < 0) {
    error = SDL_GetError();
    return false;
  }
  size_t bytes = convert.needed ? static_cast<size_t>(convert.len_cvt) : static_cast<size_t>(length);
  data.channels = channels;
  data.sampleRate = layout.freq;
  data.samples.resize(bytes / sizeof(int16_t));
  std::memcpy(data.samples.data(), work.data(), data.samples.size() * sizeof(int16_t));
  return true;
}

}  // namespace audio_decoding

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

void AudioClip::ClearCache() {
  ClipCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.byName.clear();
}

const std::string& AudioClip::name() const {
  static const std::string kNone;
  return data_ ? data_->name : kNone;
}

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
