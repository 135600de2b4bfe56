// Track files (assets/tracks/*.json): the reader and its checks of the whole line; a
// file it accepts is also built into a scene (road, barriers, grid, scenery), run for a
// frame and ended again.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Engine.h"
#include "platform/resources/SceneFile.h"
#include "track/TrackFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* engine = [] {
    fuzz_support::QuietLog();
    return new engine::Engine(1);
  }();
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz-track-" + std::to_string(getpid()) + ".json");
  std::string text = fuzz_support::Text(data, size);
  if (!moltarra::TrackFile::Parse(text, "fuzz.json").track) return 0;
  std::ofstream(file, std::ios::binary) << text;
  engine::SceneFile::LoadText(
      R"({"objects": [{"name": "Track", "components": [{"type": "TrackBuilder", "track": ")" + file.string() + "\"}]}]}",
      "fuzz scene", engine->activeScene());
  engine->Tick(1.0f / 60.0f);
  engine->activeScene().DestroyAllNow();
  return 0;
}
