// Sound files: WAV, and Ogg Vorbis when the bytes start like one.
#include <SDL.h>

#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "platform/audio/AudioDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::AudioClipData clip;
  std::string error;
  std::span<const uint8_t> bytes(data, size);
  if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) {
    engine::audio_decoding::DecodeVorbisBytes(bytes, clip, error);
  } else {
    engine::audio_decoding::DecodeWavBytes(bytes, clip, error);
  }
  return 0;
}
