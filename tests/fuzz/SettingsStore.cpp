// The settings store file: opened, read, written once and closed, as a run of the
// game would. A damaged file is moved aside, so each input gets a fresh folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz/FuzzSupport.h"
#include "platform/store/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    fuzz_support::QuietLog();
    return std::filesystem::temp_directory_path() / ("moltarra-fuzz-store-" + std::to_string(getpid()));
  }();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  const auto file = folder / "settings.db";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    engine::Store store(file);
    store.SetInt("Currency", store.GetInt("Currency") + 100);
    store.SetString("PlayerName", store.GetString("PlayerName") + "!");
    store.SetFloat("Sound", store.GetFloat("Sound"));
    store.Save();
  }
  return 0;
}
