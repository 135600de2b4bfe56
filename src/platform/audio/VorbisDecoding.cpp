// The Ogg Vorbis decoder's implementation lives alone in this file: its macros must
// not leak into anything else.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/audio/AudioDecoding.h"

#include <stb_vorbis.h>

namespace engine::audio_decoding {

namespace {
struct CloseStream {
  void operator()(stb_vorbis* stream) const { stb_vorbis_close(stream); }
};
// The bytes of the stream's second packet, the comment header, gathered from its Ogg
// pages (as many as the file holds, if it is cut short).
std::vector<uint8_t> CommentPacket(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> packet;
  int packetIndex = 0;
  size_t at = 0;
  while (at + 27 <= bytes.size() && std::memcmp(bytes.data() + at, "OggS", 4) == 0) {
    const size_t segments = bytes[at + 26];
    size_t data = at + 27 + segments;
    if (data > bytes.size()) break;
    for (size_t i = 0; i < segments; ++i) {
      const size_t length = bytes[at + 27 + i];
      const size_t start = std::min(data, bytes.size());
      const size_t end = std::min(data + length, bytes.size());
      if (packetIndex == 1) packet.insert(packet.end(), bytes.begin() + start, bytes.begin() + end);
      data += length;
      if (length < 255 && ++packetIndex > 1) return packet;
    }
    at = data;
  }
  return packet;
}

// The decoder sets aside as much memory as the comment header's lengths claim before it reads
// them, so a few bytes claiming gigabytes would cost that much: every length must fit in the
// bytes that follow it.
bool CommentLengthsFit(std::span<const uint8_t> bytes) {
  const std::vector<uint8_t> packet = CommentPacket(bytes);
  if (packet.size() < 7 || packet[0] != 3) return true;  // not a comment header: the decoder refuses it
  size_t at = 7;
  auto readLength = [&](uint64_t& value) {
    if (at + 4 > packet.size()) return false;
    value = uint64_t{packet[at]} | uint64_t{packet[at + 1]} << 8 | uint64_t{packet[at + 2]} << 16 |
            uint64_t{packet[at + 3]} << 24;
    at += 4;
    return true;
  };
  uint64_t vendor = 0, comments = 0;
  if (!readLength(vendor) || vendor > packet.size() - at) return false;
  at += vendor;
  if (!readLength(comments) || comments > (packet.size() - at) / 4) return false;
  for (uint64_t i = 0; i < comments; ++i) {
    uint64_t length = 0;
    if (!readLength(length) || length > packet.size() - at) return false;
    at += length;
  }
  return true;
}
}  // namespace

bool DecodeVorbis(const std::filesystem::path& path, AudioClipData& data, std::string& error) {
  std::vector<uint8_t> bytes;
  return ReadSoundFile(path, bytes, error) && DecodeVorbisBytes(bytes, data, error);
}

// Decodes piece by piece, so a stream that runs on past the limit is refused
// once it gets there, not after it has filled memory.
bool DecodeVorbisBytes(std::span<const uint8_t> bytes, AudioClipData& data, std::string& error) {
  if (!CommentLengthsFit(bytes)) {
    error = "an Ogg Vorbis comment header claiming more bytes than the file holds";
    return false;
  }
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
