/*
 * Keeps settings as typed values in memory and writes the changes to a database file on Save.
 * Opening fills values_ from the file; getters and setters then touch memory alone, while
 * MarkDirty notes the keys that Save has to write. A damaged file is renamed aside and a fresh one
 * opened in its place. When that fails too, or the file is unavailable, the game goes on with the
 * values in memory.
 */
#include "platform/store/Store.h"

#include "platform/store/DataFile.h"

#include <optional>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Not owned: SetCurrent only stores the pointer, and the destructor resets it if it still points
// to the store being destroyed.
Store* currentStore = nullptr;

// SQLite keeps these beside the store file; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Renames the damaged file (and its journal files) out of the way; never deletes.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
  // The companions take the new name plus their own suffix, as in
  // "<name>.damaged-<timestamp>-wal", because SQLite finds them by the name of the main file.
  const fs::path aside = DataFile::AsideName(file);
  std::error_code code;
  fs::rename(file, aside, code);
  if (code) {
    error = code.message();
    return std::nullopt;
  }
  for (const char* suffix : kCompanionSuffixes) {
    const fs::path companion = file.string() + suffix;
    if (DataFile::PathTaken(companion)) {
      fs::rename(companion, aside.string() + suffix, code);
    }
  }
  return aside;
}

}  // namespace

Store::Store(fs::path file) : file_(std::move(file)) { OpenFile(); }

Store::~Store() {
  // The last chance for pending changes. The result is dropped here, though Save itself logs a
  // failed write.
  if (HasPendingChanges()) {
    Save();
  }
  if (currentStore == this) {
    currentStore = nullptr;
  }
}

Store* Store::Current() { return currentStore; }

void Store::SetCurrent(Store* store) { currentStore = store; }

// Null when the key is missing and also when its value has another type. Nothing is converted: a
// key stored with SetInt gives GetFloat its default.
template <class T>
const T* Store::Find(std::string_view key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? nullptr : std::get_if<T>(&found->second);
}

bool Store::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

bool Store::HoldsUnreadable(std::string_view key) const { return unreadableKeys_.find(key) != unreadableKeys_.end(); }

int Store::GetInt(std::string_view key, int defaultValue) const {
  const int* value = Find<int>(key);
  return value ? *value : defaultValue;
}

float Store::GetFloat(std::string_view key, float defaultValue) const {
  const float* value = Find<float>(key);
  return value ? *value : defaultValue;
}

std::string Store::GetString(std::string_view key, std::string defaultValue) const {
  const std::string* value = Find<std::string>(key);
  return value ? *value : defaultValue;
}

void Store::SetInt(std::string_view key, int value) { Set(key, value); }

void Store::SetFloat(std::string_view key, float value) { Set(key, value); }

void Store::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

// Replaces the value whatever type it had before, so SetString may follow SetInt on the same key.
// The key is marked even when the new value equals the old one.
void Store::Set(std::string_view key, StoreValue value) {
  const auto found = values_.find(key);
  if (found != values_.end()) {
    found->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  MarkDirty(key);
}

void Store::Remove(std::string_view key) {
  const auto found = values_.find(key);
  if (found == values_.end()) {
    // An unreadable value under the key leaves the file with the next save.
    if (HoldsUnreadable(key)) {
      MarkDirty(key);
    }
    return;
  }
  values_.erase(found);
  // A dirty key with no entry in values_ is how Save recognises a removal.
  MarkDirty(key);
}

// Earlier changes to single keys are forgotten, because the wipe covers them. Keys set afterwards
// become dirty again and go to the database in the same Write as the clearAll_ flag. Until then
// the file keeps its old contents.
void Store::Clear() {
  values_.clear();
  dirtyKeys_.clear();
  unreadableKeys_.clear();
  clearAll_ = true;
}

void Store::MarkDirty(std::string_view key) {
  // A new value or a removal takes the place of the unreadable one, so the key no longer counts as
  // unreadable, even before the next save.
  if (const auto unreadable = unreadableKeys_.find(key); unreadable != unreadableKeys_.end()) {
    unreadableKeys_.erase(unreadable);
  }
  if (dirtyKeys_.find(key) == dirtyKeys_.end()) {
    dirtyKeys_.emplace(key);
  }
}

bool Store::Save() {
  // A read-only file was reported when it opened; what is pending stays in memory.
  if (!database_.IsOpen() || database_.IsReadOnly()) {
    return false;
  }
  // Having nothing to write counts as success, but only after the check above: a closed or
  // read-only database gives false even with no changes.
  if (!HasPendingChanges()) {
    return true;
  }
  std::vector<StoreDatabase::Change> changes;
  changes.reserve(dirtyKeys_.size());
  for (const std::string& key : dirtyKeys_) {
    const auto found = values_.find(key);
    // The change points at the value inside values_ rather than copying it, so values_ must stay
    // untouched until Write returns. Null stands for a removed key. A key set five times since the
    // last save appears once, with its latest value.
    changes.push_back({key, found == values_.end() ? nullptr : &found->second});
  }
  std::string error;
  if (!database_.Write(clearAll_, changes, error)) {
    spdlog::error("Could not save the settings store {}: {}", file_.string(), error);
    return false;
  }
  // Forgotten only after a successful write. After a failure both the keys and the flag stay, so
  // the next Save tries the same changes again.
  dirtyKeys_.clear();
  clearAll_ = false;
  return true;
}

void Store::OpenFile() {
  std::error_code error;
  // A bare file name has no parent to create; error then stays clear and the opening goes on.
  if (file_.has_parent_path()) {
    fs::create_directories(file_.parent_path(), error);
  }
  if (error) {
    KeepInMemoryOnly("cannot create " + file_.parent_path().string() + ": " + error.message());
    return;
  }
  const StoreDatabase::OpenOutcome outcome = OpenDatabase();
  switch (outcome.result) {
    case StoreDatabase::OpenResult::Ready:
      // Read-only still counts as Ready: the values are loaded and can be changed in memory, but
      // Save refuses to write them.
      if (outcome.readOnly) {
        spdlog::error(
            "Settings store {} is read-only; the game reads it, but nothing stored in this run "
            "will be kept",
            file_.string());
      }
      break;
    case StoreDatabase::OpenResult::Damaged:
      StartFreshAfterDamage(outcome.reason);
      break;
    case StoreDatabase::OpenResult::Unavailable:
      KeepInMemoryOnly(outcome.reason);
      break;
  }
}

StoreDatabase::OpenOutcome Store::OpenDatabase() {
  // Emptied first because Open fills the map row by row through the callback. This function runs a
  // second time after damage and must not mix two files.
  values_.clear();
  StoreDatabase::OpenOutcome outcome = database_.Open(
      file_, [this](std::string key, StoreValue value) { values_.insert_or_assign(std::move(key), std::move(value)); });
  unreadableKeys_.clear();
  if (outcome.result != StoreDatabase::OpenResult::Ready) {
    // Open may have handed over some values before it failed; they are dropped so that a failed
    // open leaves an empty store instead of a partial one.
    values_.clear();
  } else {
    unreadableKeys_.insert(database_.unreadableKeys().begin(), database_.unreadableKeys().end());
  }
  return outcome;
}

void Store::StartFreshAfterDamage(const std::string& reason) {
  std::string moveError;
  const std::optional<fs::path> aside = MoveAside(file_, moveError);
  // Without the move the damaged file still has the name a fresh one would need, so no second open
  // is tried.
  if (!aside) {
    KeepInMemoryOnly("the file is damaged (" + reason + ") and could not be moved aside: " + moveError);
    return;
  }
  spdlog::error("Settings store {} is damaged ({}); moved it to {} and started a fresh store", file_.string(), reason,
                aside->string());
  const StoreDatabase::OpenOutcome fresh = OpenDatabase();
  // The fresh file gets one attempt. Any result but Ready, a second report of damage included,
  // ends in memory only, so this cannot loop.
  if (fresh.result != StoreDatabase::OpenResult::Ready) {
    KeepInMemoryOnly("a fresh store could not be created: " + fresh.reason);
  }
}

// Only reports and changes no state. Getters and setters work on values_ as before, and Save
// decides from the database's own state whether it can write.
void Store::KeepInMemoryOnly(const std::string& reason) {
  spdlog::error("Settings store {} cannot be written ({}); settings are kept in memory only", file_.string(), reason);
}

}  // namespace engine
