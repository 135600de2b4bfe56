// The physics settings (assets/settings/physics.json): layers, gravity, ignored pairs.
#include "platform/physics/PhysicsSettings.h"
#include "fuzz/FuzzSupport.h"
#include "platform/resources/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static's initialiser runs once, so the log is silenced on the first input only.
  static bool quiet = (fuzz_support::QuietLog(), true);
  (void)quiet;
  std::string error;
  // Only text that parses as JSON reaches the settings reader.
  if (auto json = engine::JsonText::Parse(fuzz_support::Text(data, size), error)) {
    engine::PhysicsSettings::FromJson(*json, "fuzz.json");
  }
  return 0;
}
