// Animation libraries (assets/animations/*.json): clips of keyed tracks. Every clip the
// reader accepts is sampled across its length, and must give finite values throughout.
#include <cmath>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "platform/animation/AnimationClip.h"
#include "platform/resources/JsonText.h"

namespace {

void SampleEverywhere(const engine::AnimationClip& clip) {
  for (const auto& track : clip.tracks) {
    for (int step = -1; step <= 17; ++step) {
      float time = clip.length * static_cast<float>(step) / 16.0f;
      glm::vec4 value = clip.Sample(track, time);
      for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(value[i])) std::abort();
      }
    }
    for (float time : track.times) {
      if (!std::isfinite(clip.Sample(track, time).x)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto json = engine::JsonText::Parse(fuzz_support::Text(data, size), error);
  if (!json || !json->is_object()) return 0;
  auto clips = json->find("clips");
  if (clips == json->end() || !clips->is_array()) return 0;
  for (const auto& item : *clips) {
    engine::AnimationClip clip;
    if (engine::AnimationClip::FromJson(item, clip, error)) SampleEverywhere(clip);
  }
  return 0;
}
