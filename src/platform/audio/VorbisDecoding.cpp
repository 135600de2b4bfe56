// The Ogg Vorbis decoder's implementation lives alone in this file: its macros must
// not leak into anything else.
#include <cstdlib>
#include <memory>

#include "platform/audio/AudioDecoding.h"

#include <stb_vorbis.h>

namespace engine::audio_decoding {

namespace {
struct CloseStream {
  void operator()(stb_vorbis* stream) const { stb_vorbis_close(stream); }
};
}  // namespace

bool DecodeVorbis(const std::filesystem::path& path, AudioClipData& data, std::string& error) {
  std::vector<uint8_t> bytes;
  return ReadSoundFile(path, bytes, error) && DecodeVorbisBytes(bytes, data, error);
}

// Decodes piece by piece, so a stream that runs on past the limit is refused
// once it gets there, not after it has filled memory.
bool DecodeVorbisBytes(std::span<const uint8_t> bytes, AudioClipData& data, std::string& error) {
  int code = 0;
  std::unique_ptr<stb_vorbis, CloseStream> stream(
      stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr));
  if (!stream) {
    error = "not a readable Ogg Vorbis file";
    return false;
  }
  stb_vorbis_info info = stb_vorbis_get_info(stream.get());
  if (info.channels < 1 || info.channels > kMaxChannels || info.sample_rate < 1 ||
      info.sample_rate > static_cast<unsigned>(kMaxSampleRate)) {
    error = "an Ogg Vorbis stream of " + std::to_string(info.channels) + " channels at " +
            std::to_string(info.sample_rate) + " Hz";
    return false;
  }
  int kept = info.channels >= 2 ? 2 : 1;
  size_t limit = static_cast<size_t>(kMaxSeconds * info.sample_rate);
  std::vector<int16_t> samples;
  std::vector<short> piece(4096 * static_cast<size_t>(kept));
  for (;;) {
    int frames =
        stb_vorbis_get_samples_short_interleaved(stream.get(), kept, piece.data(), static_cast<int>(piece.size()));
    if (frames <= 0) break;
    if (samples.size() / kept + static_cast<size_t>(frames) > limit) {
      error = "longer than " + std::to_string(static_cast<int>(kMaxSeconds / 60)) + " minutes";
      return false;
    }
    samples.insert(samples.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(frames) * kept);
  }
  data.channels = kept;
  data.sampleRate = static_cast<int>(info.sample_rate);
  data.samples = std::move(samples);
  return true;
}

}  // namespace engine::audio_decoding
