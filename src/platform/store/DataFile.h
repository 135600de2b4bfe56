#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Small files the game keeps in its data folder beside the settings store.
class DataFile {
 public:
  // The whole file, or nothing when it is missing, unreadable or longer than maxBytes
  // (error says which; empty for a missing file).
  static std::optional<std::string> Read(const std::filesystem::path& file, size_t maxBytes, std::string& error);

  // Replaces the file so that a crash at any moment leaves either the old or the new
  // contents: the bytes go to a temporary file beside it, are flushed to the disk, and
  // the temporary file is renamed over the old one. Creates the folder when needed.
  static bool WriteAtomically(const std::filesystem::path& file, const std::string& bytes, std::string& error);

  // Renames a file out of the way ("<name>.damaged-<timestamp>"), never deleting it.
  static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string& error);
  // The name MoveAside gives: one that is not taken yet.
  static std::filesystem::path AsideName(const std::filesystem::path& file);
  // Whether anything (a file, a folder, a dangling link) has this name.
  static bool PathTaken(const std::filesystem::path& path);
  // The local time as "YYYYMMDD-HHMMSS", for file names.
  static std::string TimestampNow();
};

}  // namespace engine
