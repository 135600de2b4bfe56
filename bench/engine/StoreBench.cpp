/*
 * Times reads and saved writes on a settings store that lives in a temporary directory.
 * RunStoreBenchmarks makes the directory and hands a file path to Measure, which fills a store
 * with integer keys, saves it once, and then times reads before writes. Reads are far too short to
 * time singly, so they are averaged over one long loop, while each save is timed alone so that a
 * percentile can be given. A failed save yields an empty list, and the summary is then left out.
 */
#include "StoreBench.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kKeyCount = 50;
constexpr long kReads = 20'000'000;
constexpr int kSaves = 500;

// The keys a player's store holds: the game's settings, then owned vehicles and open tracks.
std::vector<std::string> SettingsKeys() {
  std::vector<std::string> keys = {"Laps",     "Opponents",  "Currency", "PlayerVehicleIndex",
                                   "MUSIC",    "SOUND",      "REVIEW",   "Sound",
                                   "BESTTIME", "PlayerName", "RaceType", "PlayerVehicle"};
  // The generated names alternate Bike1, Track1, Bike2 and so on; after the 12 fixed names, 38
  // more end at Track19.
  for (int i = 0; keys.size() < kKeyCount; ++i) {
    keys.push_back((i % 2 ? "Track" : "Bike") + std::to_string(i / 2 + 1));
  }
  return keys;
}

double NanosecondsPerRead(const engine::Store& store, const std::vector<std::string>& keys) {
  // The views are built before the clock starts and point into the strings in keys, which must
  // stay unchanged meanwhile.
  const std::vector<std::string_view> views(keys.begin(), keys.end());
  long sum = 0;
  const auto start = Clock::now();
  size_t next = 0;
  for (long i = 0; i < kReads; ++i) {
    sum += store.GetInt(views[next]);
    next = next + 1 == views.size() ? 0 : next + 1;
  }
  const auto elapsed = Clock::now() - start;
  // The volatile write uses the sum, so the optimiser cannot drop the reads as dead work.
  volatile long sink = sum;
  (void)sink;
  return std::chrono::duration<double, std::nano>(elapsed).count() / kReads;
}

// Milliseconds of each SetInt followed by Save(), sorted.
std::vector<double> SaveTimes(engine::Store& store) {
  std::vector<double> times;
  times.reserve(kSaves);
  for (int i = 0; i < kSaves; ++i) {
    const auto start = Clock::now();
    // The value differs from the one stored before it on every pass, so each Save has a real
    // change to write.
    store.SetInt("Currency", i);
    if (!store.Save()) {
      std::printf("store save: failed\n");
      return {};
    }
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times;
}

void Measure(const fs::path& file) {
  engine::Store store(file);
  const std::vector<std::string> keys = SettingsKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    store.SetInt(keys[i], static_cast<int>(i));
  }
  store.Save();

  std::printf("store read: %.1f ns (goal <= 100 ns)\n", NanosecondsPerRead(store, keys));
  const std::vector<double> times = SaveTimes(store);
  if (!times.empty()) {
    double total = 0;
    for (double t : times) {
      total += t;
    }
    std::printf("store SetInt + Save: %.3f ms average, %.3f ms at the 99th percentile (goal <= 2 ms)\n",
                total / times.size(), times[times.size() * 99 / 100]);
  }
}

}  // namespace

void RunStoreBenchmarks() {
  std::string pattern = (fs::temp_directory_path() / "moltarra-store-bench-XXXXXX").string();
  // mkdtemp overwrites the X's in place, which is why the pattern is a writable string.
  if (!mkdtemp(pattern.data())) {
    std::printf("store: cannot create a temporary directory\n");
    return;
  }
  const fs::path dir = pattern;
  Measure(dir / "settings.db");
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  std::fflush(stdout);
}
