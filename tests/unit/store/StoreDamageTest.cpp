/*
 * Opens Store on files and places that are broken in different ways and checks what it keeps, what
 * it logs and what it leaves on disk. Damaged files are built from garbage or from a real store
 * with chosen pages overwritten, and must be moved aside unchanged. Unwritable places must still
 * give a store that works in memory but whose Save() fails. Rows with wrong types are put in
 * through raw SQL and must stay until their key is written or removed. LogCapture objects are
 * scoped so that counts cover one stretch of a test.
 */
#include <unistd.h>

#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/store/Store.h"
#include "unit/store/StoreFixture.h"

namespace {

using engine::Store;
using storetest::LogCapture;
using storetest::TempDir;
namespace fs = std::filesystem;

// The fixed seed gives the same bytes in each run, so a failing case can be repeated. The cast
// keeps the low 8 bits of each random number.
std::string RandomBytes(size_t count) {
  std::mt19937 random(1234);
  std::string bytes(count, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random());
  }
  return bytes;
}

// A snapshot of a closed store file, with the two numbers needed to turn a page number into a byte
// offset.
struct HealthyStore {
  std::string bytes;
  size_t pageSize = 0;
  size_t keyIndexPage = 0;  // numbered from 1
};

// Returns the first column of the first row, or 0 when there is no row. A statement that fails to
// prepare stays null; stepping it does not give SQLITE_ROW, so that also ends as 0.
size_t QueryNumber(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  const bool found = sqlite3_step(statement) == SQLITE_ROW;
  const auto number = found ? static_cast<size_t>(sqlite3_column_int64(statement, 0)) : 0;
  sqlite3_finalize(statement);
  return number;
}

// A real store file holding a few settings, and where its key index lives.
HealthyStore MakeHealthyStore() {
  TempDir dir;
  const fs::path file = dir.path() / "healthy.db";
  {
    // No Save() here: closing the store at the end of this scope writes the pending settings, and
    // the file must be complete before it is read below.
    Store store(file);
    for (int i = 0; i < 40; ++i) {
      store.SetString("Track" + std::to_string(i), std::string(60, 'x'));
    }
  }
  HealthyStore healthy;
  sqlite3* db = nullptr;
  // Read-only, so asking for the page numbers cannot change the bytes that are copied afterwards.
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  healthy.pageSize = QueryNumber(db, "PRAGMA page_size");
  healthy.keyIndexPage = QueryNumber(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'");
  sqlite3_close(db);
  healthy.bytes = storetest::ReadBytes(file);
  return healthy;
}

std::string GarbageBytes() { return RandomBytes(12000); }

std::string TextFile() { return "PlayerName=Ada\nCurrency=500\n"; }

// An SQLite header is 100 bytes long, so 50 bytes keep the magic text but cut the header in half.
std::string HalfWrittenHeader() { return MakeHealthyStore().bytes.substr(0, 50); }

// The explicit length keeps the closing NUL as the 16th byte; a string built from the bare literal
// would stop before it.
std::string MagicOnly() { return std::string("SQLite format 3\0", 16); }

// The first page intact, every page behind it overwritten.
std::string OverwrittenPages() {
  HealthyStore healthy = MakeHealthyStore();
  // The file keeps its length. With 4096-byte pages and 12288 bytes in all, 8192 bytes of garbage
  // cover offsets 4096 to 12287.
  const std::string garbage = RandomBytes(healthy.bytes.size() - healthy.pageSize);
  healthy.bytes.replace(healthy.pageSize, garbage.size(), garbage);
  return healthy.bytes;
}

// Only the key index overwritten: reading every row still works, so only a
// check of the whole file at open finds the damage before a save trips on it.
std::string OverwrittenKeyIndex() {
  HealthyStore healthy = MakeHealthyStore();
  // 0 means the query found no index, and page 1 holds the file header. With 0 the unsigned
  // subtraction below would wrap around.
  if (healthy.keyIndexPage < 2) {
    ADD_FAILURE() << "the healthy store has no key index page";
    return healthy.bytes;
  }
  // Pages count from 1, so page 3 with 4096-byte pages starts at offset 8192.
  const size_t offset = (healthy.keyIndexPage - 1) * healthy.pageSize;
  healthy.bytes.replace(offset, healthy.pageSize, RandomBytes(healthy.pageSize));
  return healthy.bytes;
}

// Holds a function rather than the bytes, so a damaged file is built when its test runs and not
// while the tests are being registered.
struct DamageCase {
  const char* name;
  std::string (*bytes)();
};

// GoogleTest finds this by argument type and shows the name in place of the raw bytes of the
// struct.
void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

class DamagedStore : public ::testing::TestWithParam<DamageCase> {};

// Runs once for each kind of damage, and opens the path twice: first with the damaged file in
// place, then with the fresh store that replaced it.
TEST_P(DamagedStore, IsMovedAsideAndAFreshStoreTakesOver) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  const std::string damaged = GetParam().bytes();
  storetest::WriteBytes(file, damaged);
  LogCapture log;
  {
    Store store(file);
    // The cases made from a healthy store did hold Track0, so its absence shows that the new store
    // starts empty instead of salvaging rows.
    EXPECT_FALSE(store.Has("Track0"));
    store.SetInt("Currency", 250);
    EXPECT_TRUE(store.Save());
  }

  const std::vector<fs::path> moved = storetest::MovedAsideFiles(file);
  ASSERT_EQ(moved.size(), 1u);
  // The moved file must match byte for byte, so opening may not repair or alter the damaged file
  // first.
  EXPECT_EQ(storetest::ReadBytes(moved[0]), damaged);
  const std::vector<std::string> errors = log.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(moved[0].string()), std::string::npos) << errors[0];

  // The second opening must find a healthy file: the saved value is there, and neither the moved
  // files nor the error lines grow beyond one.
  EXPECT_EQ(Store(file).GetInt("Currency"), 250);
  EXPECT_EQ(storetest::MovedAsideFiles(file).size(), 1u);
  EXPECT_EQ(log.errors().size(), 1u);
}

// The last argument makes the case name the suffix of the test name. GoogleTest needs these names
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, DamagedStore,
                         ::testing::Values(DamageCase{"GarbageBytes", GarbageBytes}, DamageCase{"TextFile", TextFile},
                                           DamageCase{"HalfWrittenHeader", HalfWrittenHeader},
                                           DamageCase{"MagicOnly", MagicOnly},
                                           DamageCase{"OverwrittenPages", OverwrittenPages},
                                           DamageCase{"OverwrittenKeyIndex", OverwrittenKeyIndex}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedStoreAside, EachDamageGetsItsOwnName) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  LogCapture log;
  storetest::WriteBytes(file, "first damage");
  // Opens and closes a store in one statement. The braces matter: Store(file); would declare a
  // variable called file.
  Store{file};
  storetest::WriteBytes(file, "second damage");
  Store{file};
  std::vector<std::string> kept;
  for (const fs::path& moved : storetest::MovedAsideFiles(file)) {
    kept.push_back(storetest::ReadBytes(moved));
  }
  // Directory iteration has no fixed order, so the contents are compared without one.
  EXPECT_THAT(kept, ::testing::UnorderedElementsAre("first damage", "second damage"));
}

// Places where no store file can be written; the store must still work.
struct UnwritableCase {
  const char* name;
  // Sets up the obstacle inside dir and returns the path the store is to be opened with.
  fs::path (*prepare)(const fs::path& dir);
};

// The parent of the returned path is a plain file, so no directory can be made there to hold the
// store.
fs::path UnderARegularFile(const fs::path& dir) {
  storetest::WriteBytes(dir / "not-a-directory", "plain file");
  return dir / "not-a-directory" / "settings.db";
}

// The path itself is a directory, which SQLite cannot open as a database file.
fs::path ADirectoryInItsPlace(const fs::path& dir) {
  fs::create_directories(dir / "settings.db");
  return dir / "settings.db";
}

void PrintTo(const UnwritableCase& place, std::ostream* out) { *out << place.name; }

class UnwritableStore : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableStore, WorksInMemoryAndLogsAnError) {
  TempDir dir;
  const fs::path file = GetParam().prepare(dir.path());
  LogCapture log;
  {
    Store store(file);
    store.SetInt("Laps", 5);
    store.SetString("PlayerName", "Ada");
    EXPECT_EQ(store.GetInt("Laps"), 5);
    EXPECT_EQ(store.GetString("PlayerName"), "Ada");
    EXPECT_FALSE(store.Save());
  }
  const std::vector<std::string> errors = log.errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
  // Looks in dir and not beside file, because in the first case the parent of file is not a
  // directory and listing it would throw. The directory standing in the store's place must not be
  // moved aside either.
  EXPECT_TRUE(storetest::MovedAsideFiles(dir.path() / "settings.db").empty());
}

INSTANTIATE_TEST_SUITE_P(Places, UnwritableStore,
                         ::testing::Values(UnwritableCase{"UnderARegularFile", UnderARegularFile},
                                           UnwritableCase{"ADirectoryInItsPlace", ADirectoryInItsPlace}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnwritableDirectory, ReadOnlyDirectoryKeepsSettingsInMemory) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "permissions do not bind root";
  }
  TempDir dir;
  // Without the write bit the directory can be listed and entered, but no file can be created in
  // it.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  LogCapture log;
  Store store(dir.path() / "settings.db");
  store.SetFloat("Sound", 0.5f);
  EXPECT_EQ(store.GetFloat("Sound"), 0.5f);
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(log.errors().empty());
}

// Writes rows straight into the file, as a damaged install or another program might.
void WriteRawRows(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // ASSERT returns from this helper only; the calling test goes on after a failure here.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A store file saved by the game with one whole number in it.
void SaveOneInt(const fs::path& file, const char* key, int value) {
  Store store(file);
  store.SetInt(key, value);
  ASSERT_TRUE(store.Save());
}

TEST(WrongTypesInTheStore, EachGivesOneLineAndStaysInTheFileUntilTheGameWritesTheKey) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  SaveOneInt(file, "Laps", 3);
  // The second column is the type: 0 whole number, 1 number, 2 text, and 7 none of them.
  // 9999999999 is a valid SQLite integer but exceeds the int maximum of 2147483647.
  WriteRawRows(file,
               "INSERT OR REPLACE INTO settings VALUES('Currency', 0, 'lots');"
               "INSERT OR REPLACE INTO settings VALUES('Opponents', 0, 9999999999);"
               "INSERT OR REPLACE INTO settings VALUES('Sound', 1, 'loud');"
               "INSERT OR REPLACE INTO settings VALUES('PlayerName', 2, 42);"
               "INSERT OR REPLACE INTO settings VALUES('Odd', 7, 1);");
  const char* expected[] = {
      "\"Currency\" holds 'lots', not a whole number", "\"Opponents\" holds '9999999999', not a whole number",
      "\"Sound\" holds 'loud', not a number", "\"PlayerName\" holds '42', not a text", "\"Odd\" has unknown type 7"};
  {
    LogCapture log;
    Store store(file);
    EXPECT_EQ(log.errors().size(), std::size(expected)) << log.text();
    for (const char* line : expected) EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.text();
    // An unreadable value reads like a missing one and gives the caller's default.
    EXPECT_EQ(store.GetInt("Currency", -1), -1);
    EXPECT_EQ(store.GetInt("Laps"), 3);
    store.SetInt("Laps", 4);
    // Replaces the row holding 42. Five bad rows become four, so the next opening logs one line
    // less.
    store.SetString("PlayerName", "Ada");
    EXPECT_TRUE(store.Save());
  }
  LogCapture log;
  Store store(file);
  EXPECT_EQ(log.errors().size(), std::size(expected) - 1) << "the unreadable values are still in the file";
  EXPECT_TRUE(log.Contains("'lots'"));
  EXPECT_EQ(store.GetString("PlayerName"), "Ada");
  EXPECT_EQ(store.GetInt("Laps"), 4);
}

// An unreadable key is not the same as a missing one: Has() is false for both, but
// HoldsUnreadable() is true only while the bad row stands.
TEST(WrongTypesInTheStore, TheStoreTellsWhichKeysHoldAValueItCouldNotRead) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  SaveOneInt(file, "Laps", 3);
  WriteRawRows(file,
               "INSERT OR REPLACE INTO settings VALUES('Hatch', 0, 'yes');"
               "INSERT OR REPLACE INTO settings VALUES('Coupe', 0, 1.5);"
               "INSERT OR REPLACE INTO settings VALUES('Twisty', 9, 1);");
  {
    LogCapture log;
    Store store(file);
    // Coupe holds 1.5 under the whole-number type and must count as unreadable rather than be cut
    // to 1.
    for (const char* key : {"Hatch", "Coupe", "Twisty"}) {
      EXPECT_TRUE(store.HoldsUnreadable(key)) << key;
      EXPECT_FALSE(store.Has(key)) << key;
    }
    EXPECT_FALSE(store.HoldsUnreadable("Laps"));
    EXPECT_FALSE(store.HoldsUnreadable("Nothing"));
    // Writing and removing both lift the mark at once, before Save().
    store.SetInt("Hatch", 1);
    store.Remove("Coupe");
    EXPECT_FALSE(store.HoldsUnreadable("Hatch"));
    EXPECT_FALSE(store.HoldsUnreadable("Coupe"));
    EXPECT_TRUE(store.Save());
  }
  {
    LogCapture log;
    Store store(file);
    EXPECT_EQ(store.GetInt("Hatch"), 1);
    EXPECT_FALSE(store.HoldsUnreadable("Coupe")) << "removed from the file";
    // Hatch was rewritten and Coupe removed, which leaves Twisty as the one bad row.
    EXPECT_EQ(log.errors().size(), 1u) << log.text();
    EXPECT_TRUE(store.HoldsUnreadable("Twisty"));
    store.Clear();
    EXPECT_FALSE(store.HoldsUnreadable("Twisty"));
  }
}

TEST(ReadOnlyStoreFile, IsReadWithOneLineAndNeverWritten) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  SaveOneInt(file, "Currency", 500);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = storetest::ReadBytes(file);
  {
    LogCapture log;
    Store store(file);
    EXPECT_EQ(store.GetInt("Currency"), 500);
    store.SetInt("Currency", 900);
    // The change holds in memory although it cannot reach the file.
    EXPECT_EQ(store.GetInt("Currency"), 900);
    EXPECT_FALSE(store.Save());
    ASSERT_EQ(log.errors().size(), 1u) << log.text();
    EXPECT_TRUE(log.Contains(file.string() + " is read-only")) << log.text();
  }
  // Compared after the store has closed, so the attempt to write pending changes at closing is
  // covered too.
  EXPECT_EQ(storetest::ReadBytes(file), before);
  EXPECT_TRUE(storetest::MovedAsideFiles(file).empty());
}

}  // namespace
