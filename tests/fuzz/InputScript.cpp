// Input scripts (--script FILE): timed keys, pointer presses and tilt.
#include "platform/input/InputScript.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz_support::QuietLog(), true);
  (void)quiet;
  engine::InputScript::Parse(fuzz_support::Text(data, size), "fuzz.txt");
  return 0;
}
