/*
 * Keeps typed settings in an SQLite table, one row per key with the kind of its value beside it.
 * Open picks read-only or read-write access, checks the file's integrity, sets up the table and
 * statements when it may write, and passes the rows to the caller one at a time. SQLite errors on
 * that path become an OpenOutcome that tells a damaged file from one that is merely out of reach.
 * Write needs a read-write open, since it reuses the statements compiled there, and it rolls the
 * batch back at the first error.
 */
#include "platform/store/StoreDatabase.h"

#include <sqlite3.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <type_traits>

#include <spdlog/spdlog.h>

namespace engine {

namespace {

// How long an SQLite call keeps retrying while another connection holds the lock. The calling
// thread blocks for that time; after it the call fails with SQLITE_BUSY, which Failure reports as
// Unavailable.
constexpr int kBusyTimeoutMs = 2000;

// Kinds as stored in the file; they are the StoreValue alternatives' indices.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindString = 2;
// WriteChange stores value.index() as the kind, so reordering StoreValue would give existing files
// another meaning. This stops the build instead.
static_assert(std::is_same_v<std::variant_alternative_t<kKindInt, StoreValue>, int> &&
              std::is_same_v<std::variant_alternative_t<kKindFloat, StoreValue>, float> &&
              std::is_same_v<std::variant_alternative_t<kKindString, StoreValue>, std::string>);

// An extended result code carries its primary code in the low byte, so the mask catches the
// variants too: 267 & 0xff is 11, SQLITE_CORRUPT.
bool IsDamageCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  // The text is fetched before its size because the fetch may convert the value, and the size must
  // be that of the converted text. Using the size keeps embedded zero bytes; a NULL column gives
  // an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int bytes = sqlite3_column_bytes(statement, column);
  return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// A missing file or a directory gives false, so Open goes on to try read-write access: the first
// is created, the second fails there with SQLite's own reason.
bool MarkedReadOnly(const std::filesystem::path& file) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  return !error && std::filesystem::is_regular_file(status) &&
         (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

// Quotes a value of whatever type for the error line, converted to text and cut after 40 bytes: a
// 45-byte text shows its first 40 and "...".
std::string Shown(sqlite3_stmt* row, int column) {
  constexpr size_t kLongest = 40;
  std::string text = ColumnText(row, column);
  return "'" + (text.size() > kLongest ? text.substr(0, kLongest) + "..." : text) + "'";
}

// The row's value as the type its kind names; nullopt with the reason when it is not one.
std::optional<StoreValue> ReadValue(sqlite3_stmt* row, std::string& problem) {
  const int kind = sqlite3_column_int(row, 1);
  // The type has to be taken before the value is read: a converting read such as
  // sqlite3_column_int64 on a text leaves the reported type undefined.
  const int type = sqlite3_column_type(row, 2);
  switch (kind) {
    case kKindInt: {
      const sqlite3_int64 number = sqlite3_column_int64(row, 2);
      // Compared as 64 bits before narrowing, so 3000000000 is reported as unreadable rather than
      // wrapped into some other int.
      if (type == SQLITE_INTEGER && number >= std::numeric_limits<int>::min() &&
          number <= std::numeric_limits<int>::max()) {
        return static_cast<int>(number);
      }
      problem = "holds " + Shown(row, 2) + ", not a whole number";
      return std::nullopt;
    }
    case kKindFloat: {
      // SQLite keeps a NaN as NULL.
      if (type == SQLITE_NULL) {
        return std::numeric_limits<float>::quiet_NaN();
      }
      const double number = sqlite3_column_double(row, 2);
      // A whole number is accepted as a float too. The range test comes before the cast because a
      // finite double beyond float's range, such as 1e300, has no defined float result; infinities
      // convert as they are.
      if ((type == SQLITE_FLOAT || type == SQLITE_INTEGER) &&
          (std::isinf(number) || std::abs(number) <= std::numeric_limits<float>::max())) {
        return static_cast<float>(number);
      }
      problem = "holds " + Shown(row, 2) + ", not a number";
      return std::nullopt;
    }
    case kKindString:
      if (type == SQLITE_TEXT) {
        return ColumnText(row, 2);
      }
      problem = "holds " + Shown(row, 2) + ", not a text";
      return std::nullopt;
    default:
      problem = "has unknown type " + std::to_string(kind);
      return std::nullopt;
  }
}

}  // namespace

void StoreDatabase::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

void StoreDatabase::ConnectionCloser::operator()(sqlite3* db) const { sqlite3_close(db); }

StoreDatabase::~StoreDatabase() { Close(); }

// Can be called again on an open object: the old connection goes first, and the unreadable keys
// start empty. Close leaves those keys alone, so they can still be read after a failed open.
StoreDatabase::OpenOutcome StoreDatabase::Open(const std::filesystem::path& file, const RowVisitor& onRow) {
  Close();
  unreadableKeys_.clear();
  const int flags = MarkedReadOnly(file) ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite3* opened = nullptr;
  const int code = sqlite3_open_v2(file.c_str(), &opened, flags, nullptr);
  db_.reset(opened);  // a failed open still hands over a connection to close
  // Asked of the connection, not taken from the flags, because SQLite falls back to read-only when
  // the file system refuses the write access it requested.
  readOnly_ = code == SQLITE_OK && sqlite3_db_readonly(db_.get(), "main") == 1;
  OpenOutcome outcome = code != SQLITE_OK ? Failure(code) : readOnly_ ? PrepareReadOnly(onRow) : Prepare(onRow);
  // Copied before the Close below, which resets readOnly_.
  outcome.readOnly = readOnly_;
  if (outcome.result != OpenResult::Ready) {
    Close();
  }
  return outcome;
}

// The statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while any
// statement is unfinalized, and the connection would stay open.
void StoreDatabase::Close() {
  begin_.reset();
  commit_.reset();
  rollback_.reset();
  clear_.reset();
  upsert_.reset();
  erase_.reset();
  db_.reset();
  readOnly_ = false;
}

StoreDatabase::OpenOutcome StoreDatabase::Prepare(const RowVisitor& onRow) {
  sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
  // The order matters. The check runs before Configure changes anything in the file, and the
  // statements compile only once Configure has made sure the table exists. The first step that is
  // not Ready ends the open.
  for (auto step : {&StoreDatabase::CheckIntegrity, &StoreDatabase::Configure, &StoreDatabase::PrepareStatements}) {
    OpenOutcome outcome = (this->*step)();
    if (outcome.result != OpenResult::Ready) {
      return outcome;
    }
  }
  return LoadRows(onRow);
}

// Nothing is set up or prepared for writing; a file without the table is an empty store.
StoreDatabase::OpenOutcome StoreDatabase::PrepareReadOnly(const RowVisitor& onRow) {
  sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
  OpenOutcome outcome = CheckIntegrity();
  if (outcome.result != OpenResult::Ready) {
    return outcome;
  }
  int code = SQLITE_OK;
  // Looked up first because LoadRows takes a SELECT that does not compile as damage, which would
  // condemn a file that merely has no table yet.
  Statement table = Compile("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'", code);
  if (!table) {
    return Failure(code);
  }
  code = sqlite3_step(table.get());
  if (code == SQLITE_DONE) {
    return {OpenResult::Ready, {}};
  }
  return code == SQLITE_ROW ? LoadRows(onRow) : Failure(code);
}

StoreDatabase::OpenOutcome StoreDatabase::CheckIntegrity() {
  int code = SQLITE_OK;
  Statement check = Compile("PRAGMA quick_check", code);
  if (!check) {
    return Failure(code);
  }
  // A healthy file gives the single row "ok"; otherwise each row describes a problem, and the
  // first one is enough as the reason.
  while ((code = sqlite3_step(check.get())) == SQLITE_ROW) {
    std::string verdict = ColumnText(check.get(), 0);
    if (verdict != "ok") {
      return {OpenResult::Damaged, "integrity check: " + verdict};
    }
  }
  return code == SQLITE_DONE ? OpenOutcome{OpenResult::Ready, {}} : Failure(code);
}

StoreDatabase::OpenOutcome StoreDatabase::Configure() {
  // A save is one transaction committed to the write-ahead log. Once COMMIT
  // returns, the log already holds it, so killing the process at any instant
  // afterwards loses nothing (the next open replays the log), and a kill
  // during the commit leaves the previous save intact. synchronous=FULL also
  // syncs the log on every commit, so a save survives a power cut or a system
  // crash too, at a cost of well under a millisecond per save.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS settings("
      "  key TEXT PRIMARY KEY NOT NULL,"
      "  kind INTEGER NOT NULL,"
      "  value);";
  const int code = sqlite3_exec(db_.get(), setup, nullptr, nullptr, nullptr);
  return code == SQLITE_OK ? OpenOutcome{OpenResult::Ready, {}} : Failure(code);
}

StoreDatabase::OpenOutcome StoreDatabase::PrepareStatements() {
  int code = SQLITE_OK;
  // Compiled once per open and reused by every Write. BEGIN IMMEDIATE takes the write lock at the
  // start, so a file locked by another connection fails there and not halfway through the batch.
  // The upsert relies on key being the primary key to replace the old row.
  const std::pair<Statement*, std::string_view> statements[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&clear_, "DELETE FROM settings"},
      {&upsert_, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)"},
      {&erase_, "DELETE FROM settings WHERE key = ?1"},
  };
  for (const auto& [statement, sql] : statements) {
    *statement = Compile(sql, code);
    if (!*statement) {
      // Our own table exists by now, so a statement that does not compile
      // means the file holds some other table of that name.
      return (code & 0xff) == SQLITE_ERROR ? OpenOutcome{OpenResult::Damaged, "not a settings store"} : Failure(code);
    }
  }
  return {OpenResult::Ready, {}};
}

StoreDatabase::OpenOutcome StoreDatabase::LoadRows(const RowVisitor& onRow) {
  int code = SQLITE_OK;
  Statement select = Compile("SELECT key, kind, value FROM settings", code);
  if (!select) {
    // On a read-only open this is the first statement to touch the table's columns, so a foreign
    // table named settings is found out here.
    return (code & 0xff) == SQLITE_ERROR ? OpenOutcome{OpenResult::Damaged, "not a settings store"} : Failure(code);
  }
  sqlite3_stmt* row = select.get();
  // Rows reach onRow as they are read, so when a later step fails the caller has already received
  // the earlier ones, although the outcome is not Ready.
  while ((code = sqlite3_step(row)) == SQLITE_ROW) {
    std::string key = ColumnText(row, 0);
    std::string problem;
    if (std::optional<StoreValue> value = ReadValue(row, problem)) {
      onRow(std::move(key), std::move(*value));
    } else {
      spdlog::error("Settings store: \"{}\" {}; the game uses its default until it stores a new value", key, problem);
      unreadableKeys_.push_back(std::move(key));
    }
  }
  return code == SQLITE_DONE ? OpenOutcome{OpenResult::Ready, {}} : Failure(code);
}

// Must run before Close and before another SQLite call on the connection, as the message belongs
// to the latest one. Without a connection, which happens when SQLite could not allocate it, the
// code's general text is used.
StoreDatabase::OpenOutcome StoreDatabase::Failure(int code) const {
  std::string reason = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code);
  return {IsDamageCode(code) ? OpenResult::Damaged : OpenResult::Unavailable, std::move(reason)};
}

StoreDatabase::Statement StoreDatabase::Compile(std::string_view sql, int& code) const {
  sqlite3_stmt* statement = nullptr;
  code = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  return Statement(code == SQLITE_OK ? statement : nullptr);
}

bool StoreDatabase::Write(bool clearAll, const std::vector<Change>& changes, std::string& error) {
  if (!db_) {
    error = "the store file is not open";
    return false;
  }
  if (!Run(begin_.get(), error)) {
    return false;
  }
  // Clearing comes before the changes, so values set after a clear survive it. Once a step fails,
  // the loop and the COMMIT are skipped and error keeps that step's message.
  bool written = !clearAll || Run(clear_.get(), error);
  for (size_t i = 0; written && i < changes.size(); ++i) {
    written = WriteChange(changes[i], error);
  }
  if (written && Run(commit_.get(), error)) {
    return true;
  }
  RollBackIfOpen();
  return false;
}

// A change without a value binds only the key and runs the delete. A float 0.5 is bound as kind 1
// and the double 0.5; widening is exact, so ReadValue gets the same float back.
bool StoreDatabase::WriteChange(const Change& change, std::string& error) {
  sqlite3_stmt* statement = change.value ? upsert_.get() : erase_.get();
  // SQLITE_STATIC makes SQLite use the caller's bytes without a copy. They must stay alive until
  // the bindings are cleared below, which keeps the reused statement from holding pointers into an
  // old batch.
  sqlite3_bind_text(statement, 1, change.key.data(), static_cast<int>(change.key.size()), SQLITE_STATIC);
  if (change.value) {
    const StoreValue& value = *change.value;
    sqlite3_bind_int(statement, 2, static_cast<int>(value.index()));
    if (const int* number = std::get_if<int>(&value)) {
      sqlite3_bind_int(statement, 3, *number);
    } else if (const float* real = std::get_if<float>(&value)) {
      sqlite3_bind_double(statement, 3, *real);
    } else {
      const std::string& text = std::get<std::string>(value);
      sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
  }
  const bool written = Run(statement, error);
  sqlite3_clear_bindings(statement);
  return written;
}

bool StoreDatabase::Run(sqlite3_stmt* statement, std::string& error) {
  const int code = sqlite3_step(statement);
  const bool done = code == SQLITE_DONE || code == SQLITE_ROW;
  if (!done) {
    error = sqlite3_errmsg(db_.get());
  }
  // Needed after success and failure alike, so that the statement can be stepped again and does
  // not hold its transaction open. A reset keeps the bindings.
  sqlite3_reset(statement);
  return done;
}

// Some errors, such as a full disk, can make SQLite roll back by itself. Autocommit is then on
// again and a ROLLBACK would only fail. The message goes to a local string so that the original
// error survives.
void StoreDatabase::RollBackIfOpen() {
  if (!sqlite3_get_autocommit(db_.get())) {
    std::string ignored;
    Run(rollback_.get(), ignored);
  }
}

}  // namespace engine
