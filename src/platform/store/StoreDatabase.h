#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// A stored setting keeps the type it was written with: int, float or string.
using StoreValue = std::variant<int, float, std::string>;

// The SQLite file behind the settings store: opens and checks it, loads every
// row, and writes batches of changes, each in one transaction.
class StoreDatabase {
 public:
  enum class OpenResult {
    Ready,       // open, checked and loaded
    Damaged,     // the file is not a healthy settings store
    Unavailable  // the file cannot be opened or written (permissions, a directory, locked)
  };
  struct OpenOutcome {
    OpenResult result = OpenResult::Unavailable;
    std::string reason;
    bool readOnly = false;  // Ready, but the file cannot be written (its mode, the file system)
  };
  // One pending change: a value to write, or no value to delete the key.
  struct Change {
    std::string_view key;
    const StoreValue* value = nullptr;
  };
  using RowVisitor = std::function<void(std::string key, StoreValue value)>;

  StoreDatabase() = default;
  ~StoreDatabase();
  StoreDatabase(const StoreDatabase&) = delete;
  StoreDatabase& operator=(const StoreDatabase&) = delete;

  // Opens (or creates) the file and hands every stored row to onRow. A row whose
  // value does not have its recorded type gives an error line and is left in the file.
  // A file without write permission is opened read-only. Anything but Ready leaves
  // the database closed.
  OpenOutcome Open(const std::filesystem::path& file, const RowVisitor& onRow);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  bool IsReadOnly() const { return readOnly_; }
  // The keys of the rows the last Open could not read (they stay in the file).
  const std::vector<std::string>& unreadableKeys() const { return unreadableKeys_; }

  // Writes all changes in one transaction (after deleting every row when
  // clearAll is set). On failure nothing is written and error says why.
  bool Write(bool clearAll, const std::vector<Change>& changes, std::string& error);

 private:
  struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

  OpenOutcome Prepare(const RowVisitor& onRow);
  OpenOutcome PrepareReadOnly(const RowVisitor& onRow);
  OpenOutcome CheckIntegrity();
  OpenOutcome Configure();
  OpenOutcome LoadRows(const RowVisitor& onRow);
  OpenOutcome PrepareStatements();
  OpenOutcome Failure(int code) const;
  Statement Compile(std::string_view sql, int& code) const;
  bool Run(sqlite3_stmt* statement, std::string& error);
  bool WriteChange(const Change& change, std::string& error);
  void RollBackIfOpen();

  struct ConnectionCloser {
    void operator()(sqlite3* db) const;
  };
  std::unique_ptr<sqlite3, ConnectionCloser> db_;
  bool readOnly_ = false;
  std::vector<std::string> unreadableKeys_;
  Statement begin_;
  Statement commit_;
  Statement rollback_;
  Statement clear_;
  Statement upsert_;
  Statement erase_;
};

}  // namespace engine
