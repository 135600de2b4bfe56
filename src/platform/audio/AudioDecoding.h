#pragma once
#include <filesystem>
#include <string>

#include "platform/audio/AudioClip.h"

namespace engine::audio_decoding {

// Each fills data (16-bit, one or two channels) or returns false with a reason.
bool DecodeWav(const std::filesystem::path& path, AudioClipData& data, std::string& error);
bool DecodeVorbis(const std::filesystem::path& path, AudioClipData& data, std::string& error);

}  // namespace engine::audio_decoding
