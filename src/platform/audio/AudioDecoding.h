#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/audio/AudioClip.h"

namespace engine::audio_decoding {

// Sounds longer than this, or files larger than this, are refused before anything
// is decoded: a damaged header must not make the game allocate gigabytes.
constexpr double kMaxSeconds = 10 * 60;
constexpr uintmax_t kMaxFileBytes = 256u << 20;
constexpr int kMaxSampleRate = 384000;
constexpr int kMaxChannels = 8;

// Each fills data (16-bit, one or two channels) or returns false with a reason.
bool DecodeWav(const std::filesystem::path& path, AudioClipData& data, std::string& error);
bool DecodeVorbis(const std::filesystem::path& path, AudioClipData& data, std::string& error);
// The same from a file's bytes already in memory.
bool DecodeWavBytes(std::span<const uint8_t> bytes, AudioClipData& data, std::string& error);
bool DecodeVorbisBytes(std::span<const uint8_t> bytes, AudioClipData& data, std::string& error);

// The whole file, or false with a reason (missing, unreadable, beyond kMaxFileBytes).
bool ReadSoundFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace engine::audio_decoding
