/*
 * Checks how Store keeps typed values: in memory, after Save(), and after the file is closed and
 * opened again. Most tests share a fixture whose Reopen() drops the current store and opens a new
 * one on the same file, so later reads come from disk. A table of edge values runs through Put()
 * and ExpectReads(), which also query each key with the getters of the other types. The last test
 * covers the process-wide current store.
 */
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/store/Store.h"
#include "unit/store/StoreFixture.h"

namespace {

using engine::Store;
using engine::StoreValue;
using storetest::TempDir;

// Defaults that no case stores, so a read that falls back is visible.
constexpr int kNoInt = -7;
constexpr float kNoFloat = -7.5f;
const std::string kNoString = "(default)";

struct StoredCase {
  std::string key;
  StoreValue value;
};

// Covers both ends of int, floats that must come back exactly, an empty text, multi-byte
// characters and an empty key. The length 3 keeps the NUL inside "a\0b", which a plain literal
// would lose along with the b.
const std::vector<StoredCase> kCases = {
    {"Laps", 3},
    {"Largest", INT_MAX},
    {"Smallest", INT_MIN},
    {"Sound", 0.1f},
    {"Tiny", 1e-30f},
    {"Negative", -2.75f},
    {"PlayerName", std::string("Ada")},
    {"EmptyText", std::string()},
    {"Unicode", std::string("Şampiyon 優勝")},
    {"EmbeddedNul", std::string("a\0b", 3)},
    {"", std::string("an empty key")},
};

// Picks the setter from the type held by the variant; what is neither int nor float must be a
// string, or std::get throws.
void Put(Store& store, const std::string& key, const StoreValue& value) {
  if (const int* number = std::get_if<int>(&value)) {
    store.SetInt(key, *number);
  } else if (const float* real = std::get_if<float>(&value)) {
    store.SetFloat(key, *real);
  } else {
    store.SetString(key, std::get<std::string>(value));
  }
}

// Each getter gives the value when the types match and its default otherwise.
void ExpectReads(const Store& store, const std::string& key, const StoreValue& value) {
  SCOPED_TRACE("key \"" + key + "\"");
  EXPECT_TRUE(store.Has(key));
  const int* number = std::get_if<int>(&value);
  const float* real = std::get_if<float>(&value);
  const std::string* text = std::get_if<std::string>(&value);
  // One of the three pointers is set, so two getters must fall back. For Laps = 3 they give 3,
  // -7.5 and "(default)".
  EXPECT_EQ(store.GetInt(key, kNoInt), number ? *number : kNoInt);
  EXPECT_EQ(store.GetFloat(key, kNoFloat), real ? *real : kNoFloat);
  EXPECT_EQ(store.GetString(key, kNoString), text ? *text : kNoString);
}

class StoreValues : public ::testing::Test {
 protected:
  void Reopen() {
    // The old store must close first, as that writes its pending changes. Assigning the new one
    // directly would open the file before the old store had written them.
    store_.reset();
    store_ = std::make_unique<Store>(file_);
  }

  TempDir dir_;
  // Members are built in this order and destroyed in reverse, so the store closes before its
  // directory goes. The fixture does not create "data", which leaves that to the store.
  std::filesystem::path file_ = dir_.path() / "data" / "settings.db";
  std::unique_ptr<Store> store_ = std::make_unique<Store>(file_);
};

TEST_F(StoreValues, ValuesKeepTheirTypeInMemoryAndAfterReopen) {
  for (const StoredCase& c : kCases) {
    Put(*store_, c.key, c.value);
  }
  for (const StoredCase& c : kCases) {
    ExpectReads(*store_, c.key, c.value);
  }
  ASSERT_TRUE(store_->Save());
  Reopen();
  for (const StoredCase& c : kCases) {
    ExpectReads(*store_, c.key, c.value);
  }
}

TEST_F(StoreValues, MissingKeyGivesDefaults) {
  store_->SetInt("Laps", 3);
  EXPECT_FALSE(store_->Has("Opponents"));
  // Keys are case-sensitive.
  EXPECT_FALSE(store_->Has("laps"));
  EXPECT_EQ(store_->GetInt("Opponents"), 0);
  EXPECT_EQ(store_->GetFloat("Opponents"), 0.f);
  EXPECT_EQ(store_->GetString("Opponents"), "");
  EXPECT_EQ(store_->GetInt("Opponents", 5), 5);
  EXPECT_EQ(store_->GetFloat("Opponents", 0.5f), 0.5f);
  EXPECT_EQ(store_->GetString("Opponents", "Touch"), "Touch");
}

TEST_F(StoreValues, WritingAnotherTypeReplacesTheType) {
  store_->SetInt("RaceType", 2);
  store_->SetString("RaceType", "TimeTrial");
  store_->SetFloat("Sound", 1.f);
  ASSERT_TRUE(store_->Save());
  // Changed after the Save(), so the new type reaches the file when Reopen() closes the store.
  store_->SetInt("Sound", 1);
  ExpectReads(*store_, "RaceType", std::string("TimeTrial"));
  ExpectReads(*store_, "Sound", 1);
  Reopen();
  ExpectReads(*store_, "RaceType", std::string("TimeTrial"));
  ExpectReads(*store_, "Sound", 1);
}

TEST_F(StoreValues, DeleteKeyRemovesItForGood) {
  store_->SetInt("Currency", 500);
  store_->SetInt("Laps", 3);
  ASSERT_TRUE(store_->Save());
  store_->Remove("Currency");
  // Removing a key that was never written must do no harm to the next Save().
  store_->Remove("NeverWritten");
  EXPECT_FALSE(store_->Has("Currency"));
  EXPECT_EQ(store_->GetInt("Currency", kNoInt), kNoInt);
  ASSERT_TRUE(store_->Save());
  Reopen();
  EXPECT_FALSE(store_->Has("Currency"));
  EXPECT_EQ(store_->GetInt("Laps"), 3);
}

TEST_F(StoreValues, DeleteAllThenSaveLeavesAnEmptyStore) {
  for (const StoredCase& c : kCases) {
    Put(*store_, c.key, c.value);
  }
  ASSERT_TRUE(store_->Save());
  store_->Clear();
  for (const StoredCase& c : kCases) {
    EXPECT_FALSE(store_->Has(c.key)) << c.key;
  }
  ASSERT_TRUE(store_->Save());
  Reopen();
  for (const StoredCase& c : kCases) {
    EXPECT_FALSE(store_->Has(c.key)) << c.key;
  }
}

TEST_F(StoreValues, KeysWrittenAfterDeleteAllAreKept) {
  store_->SetInt("Currency", 500);
  store_->SetString("PlayerName", "Ada");
  ASSERT_TRUE(store_->Save());
  // Not saved yet when Clear() runs, so both stored and pending values have to go, while the
  // Currency written afterwards stays.
  store_->SetInt("Laps", 4);
  store_->Clear();
  store_->SetInt("Currency", 0);
  ASSERT_TRUE(store_->Save());
  Reopen();
  // The default of -7 tells a stored 0 from a missing key.
  EXPECT_EQ(store_->GetInt("Currency", kNoInt), 0);
  EXPECT_FALSE(store_->Has("PlayerName"));
  EXPECT_FALSE(store_->Has("Laps"));
}

TEST_F(StoreValues, SaveIsWhatPutsChangesInTheFile) {
  store_->SetInt("Currency", 750);
  store_->SetString("PlayerName", "Ada");
  // A second store on the same file sees what is on disk, so the pending value must not show
  // there.
  EXPECT_FALSE(Store(file_).Has("Currency"));
  ASSERT_TRUE(store_->Save());
  const Store reader(file_);
  EXPECT_EQ(reader.GetInt("Currency"), 750);
  EXPECT_EQ(reader.GetString("PlayerName"), "Ada");
}

TEST_F(StoreValues, PendingChangesAreSavedWhenTheStoreCloses) {
  store_->SetInt("Currency", 120);
  store_->SetFloat("BESTTIME", 61.25f);
  Reopen();
  EXPECT_EQ(store_->GetInt("Currency"), 120);
  EXPECT_EQ(store_->GetFloat("BESTTIME"), 61.25f);
}

TEST_F(StoreValues, QuotesAndSqlInKeysAndValuesRoundTrip) {
  // Pasted into a statement unescaped, this key would end the quoted text and drop the table; the
  // value would do the same with a DELETE.
  const std::string key = "x'); DROP TABLE settings; --";
  const std::string value = "Robert'); DELETE FROM settings WHERE ('1'='1";
  store_->SetString(key, value);
  store_->SetString("\"quoted\"", "it's");
  store_->SetInt("Laps", 3);
  ASSERT_TRUE(store_->Save());
  // Removal has to match a key with quotes as exactly as writing does.
  store_->Remove("\"quoted\"");
  ASSERT_TRUE(store_->Save());
  Reopen();
  EXPECT_EQ(store_->GetString(key), value);
  EXPECT_FALSE(store_->Has("\"quoted\""));
  EXPECT_EQ(store_->GetInt("Laps"), 3);
}

TEST(StoreCurrent, IsTheStoreLastSetAndClearsWhenItCloses) {
  TempDir dir;
  // The current store is shared by the whole process, so start from none. Constructing a store
  // must not make it current by itself.
  Store::SetCurrent(nullptr);
  auto store = std::make_unique<Store>(dir.path() / "settings.db");
  EXPECT_EQ(Store::Current(), nullptr);
  Store::SetCurrent(store.get());
  EXPECT_EQ(Store::Current(), store.get());
  // Destroying the current store has to reset the pointer, or Current() would point to freed
  // memory.
  store.reset();
  EXPECT_EQ(Store::Current(), nullptr);
}

}  // namespace
