#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/store/StoreDatabase.h"

namespace engine {

// The game's persistent settings: typed values (int, float, string) by key.
// Reads and writes go to memory; Save() writes every pending change to the
// store file in one transaction. A value read as another type than the one it
// was written with gives the default. The destructor saves what is pending.
//
// A damaged store file is moved aside and a fresh one started; a file that
// cannot be written leaves the store working in memory only, and a read-only
// file is read but never written, each with one error line. A stored value that
// does not have its recorded type is reported, read as absent and left in the
// file until the game stores a new value under its key.
class Store {
 public:
  explicit Store(std::filesystem::path file);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  bool Has(std::string_view key) const;
  // True while the file holds a value under the key that could not be read (it reads as
  // absent); storing a value under the key, removing it or clearing the store ends that.
  bool HoldsUnreadable(std::string_view key) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  std::string GetString(std::string_view key, std::string defaultValue = "") const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void Remove(std::string_view key);
  void Clear();

  // True once every change is in the file; false (changes kept pending) when
  // the file could not be written.
  bool Save();

  // The store file; the game keeps its other data files in the same folder.
  const std::filesystem::path& file() const { return file_; }

  // The process-wide store the game reads its settings from.
  static Store* Current();
  static void SetCurrent(Store* store);

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  using ValueMap = std::unordered_map<std::string, StoreValue, KeyHash, std::equal_to<>>;
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

  template <class T>
  const T* Find(std::string_view key) const;
  void Set(std::string_view key, StoreValue value);
  void MarkDirty(std::string_view key);
  bool HasPendingChanges() const { return clearAll_ || !dirtyKeys_.empty(); }

  void OpenFile();
  StoreDatabase::OpenOutcome OpenDatabase();
  void StartFreshAfterDamage(const std::string& reason);
  void KeepInMemoryOnly(const std::string& reason);

  std::filesystem::path file_;
  StoreDatabase database_;
  ValueMap values_;
  KeySet dirtyKeys_;
  KeySet unreadableKeys_;
  bool clearAll_ = false;
};

}  // namespace engine
