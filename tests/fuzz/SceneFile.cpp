// Scene and template files: the reader builds the objects, the scene runs one frame
// with them and ends them again.
#include "platform/resources/SceneFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* engine = [] {
    fuzz_support::QuietLog();
    return new engine::Engine(1);
  }();
  engine::SceneFile::LoadText(fuzz_support::Text(data, size), "fuzz.json", engine->activeScene());
  engine->Tick(1.0f / 60.0f);
  engine->activeScene().DestroyAllNow();
  return 0;
}
