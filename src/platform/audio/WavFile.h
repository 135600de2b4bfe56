#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

// Writes 16-bit PCM WAV files, all at once or growing as sound comes in. The header
// is brought up to date every so often, so a file cut short still plays.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Open(const std::filesystem::path& path, int channels, int sampleRate);
  // Interleaved samples, a whole number of frames.
  void Append(const int16_t* samples, size_t count);
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  size_t framesWritten() const { return dataBytes_ / (2 * static_cast<size_t>(channels_)); }

  static bool Write(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels,
                    int sampleRate);

 private:
  void WriteHeader();

  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  std::unique_ptr<std::FILE, CloseFile> file_;
  int channels_ = 1;
  int sampleRate_ = 0;
  size_t dataBytes_ = 0;
  size_t bytesSinceHeader_ = 0;
};

}  // namespace engine
