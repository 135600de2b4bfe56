// The Ogg Vorbis decoder's implementation lives alone in this file: its macros must
// not leak into anything else.
#include <cstdlib>
#include <memory>

#include "platform/audio/AudioDecoding.h"

#include <stb_vorbis.h>

namespace engine::audio_decoding {

namespace {
struct FreeSamples {
  void operator()(short* samples) const { std::free(samples); }
};
}  // namespace

bool DecodeVorbis(const std::filesystem::path& path, AudioClipData& data, std::string& error) {
  int channels = 0;
  int rate = 0;
  short* decoded = nullptr;
  int frames = stb_vorbis_decode_filename(path.c_str(), &channels, &rate, &decoded);
  std::unique_ptr<short, FreeSamples> output(decoded);
  if (frames < 0 || !output || channels <= 0 || rate <= 0) {
    error = "not a readable Ogg Vorbis file";
    return false;
  }
  int kept = channels >= 2 ? 2 : 1;
  data.channels = kept;
  data.sampleRate = rate;
  data.samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(kept));
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < kept; ++c) data.samples[static_cast<size_t>(f) * kept + c] = output.get()[f * channels + c];
  }
  return true;
}

}  // namespace engine::audio_decoding
