#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "replay/GhostVehicle.h"

namespace moltarra {

// The best time-trial lap of each track, kept in the data folder (beside the settings
// store) as one small file per track, so that the next time trial on that track rides
// against it from its first lap. A file that is damaged, cut short, too large or
// written for another track is moved aside with one log line and counts as no lap.
class GhostFile {
 public:
  struct Lap {
    float time = 0;  // seconds
    GhostVehicle::Samples samples;
  };

  // Longer laps are not kept: 30 minutes at 50 samples a second.
  static constexpr uint32_t kMaxSamples = 90000;
  static constexpr uint32_t kMaxTrackNameBytes = 256;

  // The track being raced: the built track's name, else the scene's.
  static std::string CurrentTrack();
  // Where a track's lap is kept; empty without a settings store.
  static std::filesystem::path PathFor(const std::string& track);

  static std::optional<Lap> Load(const std::string& track);
  // Replaces the stored lap; a crash meanwhile leaves the previous file whole.
  static bool Save(const std::string& track, const Lap& lap);

  static std::string Encode(const std::string& track, const Lap& lap);
  // The lap in bytes, or nothing with the reason in fault.
  static std::optional<Lap> Decode(const std::string& bytes, const std::string& track, std::string& fault);
};

}  // namespace moltarra
