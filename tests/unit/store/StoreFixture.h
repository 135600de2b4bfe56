/*
 * Helpers shared by the store tests for looking at a store from outside, through plain file access
 * or SQLite itself. Tests plant bytes, let a Store open the path, then use these to see what it
 * left on disk.
 */
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace storetest {

namespace fs = std::filesystem;

using TempDir = testing_support::TempDir;
using LogCapture = testing_support::LogCapture;

inline std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes can be read back on
  // return.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Files in dir whose names start with the store file's name and ".damaged-".
inline std::vector<fs::path> MovedAsideFiles(const fs::path& file) {
  std::vector<fs::path> moved;
  const std::string prefix = file.filename().string() + ".damaged-";
  // Throws if the parent is not an existing directory.
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    // rfind from 0 matches at the start of the name only. SQLite's -wal and -shm companions are
    // skipped, so one moved store counts once.
    if (name.rfind(prefix, 0) == 0 && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos) {
      moved.push_back(entry.path());
    }
  }
  return moved;
}

// SQLite's own full integrity check of the file, joined into one text ("ok" when healthy).
inline std::string IntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string verdict;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    verdict = std::string("cannot open: ") + sqlite3_errmsg(db);
    // A failed open can still leave a handle to close, after its message was copied.
    sqlite3_close(db);
    return verdict;
  }
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) != SQLITE_OK) {
    verdict = std::string("cannot check: ") + sqlite3_errmsg(db);
  }
  // The null test keeps the "cannot check" text when preparing failed.
  while (check && sqlite3_step(check) == SQLITE_ROW) {
    verdict +=
        (verdict.empty() ? "" : "; ") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
  }
  sqlite3_finalize(check);
  sqlite3_close(db);
  return verdict;
}

}  // namespace storetest
