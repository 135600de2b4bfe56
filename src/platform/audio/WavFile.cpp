/*
 * Streams 16-bit PCM samples to disk behind a 44-byte header whose sizes are rewritten as the data
 * grows. Open writes a header for zero samples, Append adds data and refreshes the header from
 * time to time, and Close writes the final sizes before releasing the file. The byte counters tie
 * these steps together, and Write runs the whole sequence for a sound already in memory.
 */
#include "platform/audio/WavFile.h"

#include <spdlog/spdlog.h>

#include <array>
#include <cstring>

namespace engine {

namespace {

constexpr size_t kHeaderBytes = 44;

void PutU32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::filesystem::path& path, int channels, int sampleRate) {
  // Finishes any file still open, so its header gets its final sizes before the counters are
  // reset.
  Close();
  // A failure to create the folder is not reported here; it shows up as the fopen failure below.
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  file_.reset(std::fopen(path.c_str(), "wb"));
  if (!file_) {
    spdlog::error("Cannot write sound file {}: {}", path.string(), std::strerror(errno));
    return false;
  }
  channels_ = channels;
  sampleRate_ = sampleRate;
  dataBytes_ = 0;
  bytesSinceHeader_ = 0;
  WriteHeader();
  return true;
}

void WavWriter::WriteHeader() {
  std::array<uint8_t, kHeaderBytes> header{};
  uint32_t data = static_cast<uint32_t>(dataBytes_);
  std::memcpy(&header[0], "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  PutU32(&header[4], 36 + data);
  std::memcpy(&header[8], "WAVEfmt ", 8);
  PutU32(&header[16], 16);
  PutU16(&header[20], 1);  // PCM
  PutU16(&header[22], static_cast<uint16_t>(channels_));
  PutU32(&header[24], static_cast<uint32_t>(sampleRate_));
  PutU32(&header[28], static_cast<uint32_t>(sampleRate_ * channels_ * 2));
  PutU16(&header[32], static_cast<uint16_t>(channels_ * 2));
  PutU16(&header[34], 16);
  std::memcpy(&header[36], "data", 4);
  PutU32(&header[40], data);
  long end = std::ftell(file_.get());
  std::fseek(file_.get(), 0, SEEK_SET);
  std::fwrite(header.data(), 1, header.size(), file_.get());
  // Returns to the end so the next Append doesn't overwrite samples. On the first call end is 0,
  // and writing the header already leaves the position at 44.
  if (end > static_cast<long>(kHeaderBytes)) std::fseek(file_.get(), end, SEEK_SET);
  bytesSinceHeader_ = 0;
}

void WavWriter::Append(const int16_t* samples, size_t count) {
  if (!file_ || count == 0) return;
  // WAV data is little-endian, as is every machine the game runs on.
  std::fwrite(samples, sizeof(int16_t), count, file_.get());
  dataBytes_ += count * sizeof(int16_t);
  bytesSinceHeader_ += count * sizeof(int16_t);
  // About one second of sound: at 48000 Hz stereo, 48000 * 2 * 2 = 192000 bytes.
  if (bytesSinceHeader_ >= static_cast<size_t>(sampleRate_ * channels_ * 2)) {
    WriteHeader();
    std::fflush(file_.get());
  }
}

void WavWriter::Close() {
  if (!file_) return;
  WriteHeader();
  file_.reset();
}

bool WavWriter::Write(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels,
                      int sampleRate) {
  WavWriter writer;
  if (!writer.Open(path, channels, sampleRate)) return false;
  writer.Append(samples.data(), samples.size());
  writer.Close();
  return true;
}

}  // namespace engine
