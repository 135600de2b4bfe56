// Sprite atlas descriptions (assets/sprites/*.json).
#include "platform/ui/SpriteAtlas.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz_support::QuietLog(), true);
  (void)quiet;
  // The result is dropped: any text may be refused, but none may crash the reader.
  engine::ui::SpriteAtlas::ReadDescription(fuzz_support::Text(data, size), "fuzz.json");
  return 0;
}
