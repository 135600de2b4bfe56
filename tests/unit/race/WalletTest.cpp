/*
 * Checks the player's currency, which lives in a static field and is written to the store on each
 * change, together with unlocks and the full reset. The tests set the field or the store directly,
 * call one operation and compare both places, because a balance changed in only one of them would
 * be lost or come back on the next load.
 */
#include <gtest/gtest.h>

#include <limits>

#include "race/PlayerData.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using moltarra::PlayerData;

class WalletTest : public testing_support::EngineTest {
 protected:
  // The balance is static and outlives a test, so each one starts from 0.
  void SetUp() override { PlayerData::currency = 0; }
};

TEST_F(WalletTest, NewPlayerStartsWithFiveThousandStored) {
  PlayerData::LoadCurrency();
  EXPECT_EQ(PlayerData::currency, 5000);
  EXPECT_EQ(store().GetInt("Currency"), 5000);
}

TEST_F(WalletTest, StoredBalanceIsLoadedAsItIs) {
  store().SetInt("Currency", 1200);
  PlayerData::LoadCurrency();
  EXPECT_EQ(PlayerData::currency, 1200);
  PlayerData::AddCurrency(500);
  EXPECT_EQ(store().GetInt("Currency"), 1700);
}

TEST_F(WalletTest, DeductingIsNotCheckedButAnEmptyWalletStaysAsItIs) {
  struct Case {
    int balance, amount, result;
  };
  // Only a balance above 0 is reduced, and it may then go below: 200 - 300 gives -100, while 0 and
  // -50 stay as they are.
  for (const Case& c : std::vector<Case>{{200, 300, -100}, {0, 300, 0}, {-50, 10, -50}, {1000, 400, 600}}) {
    PlayerData::currency = c.balance;
    PlayerData::DeductCurrency(c.amount);
    EXPECT_EQ(PlayerData::currency, c.result) << c.balance << " - " << c.amount;
    EXPECT_EQ(store().GetInt("Currency"), c.result);
  }
}

TEST_F(WalletTest, AFullWalletStaysFullInsteadOfTurningIntoADebt) {
  constexpr int kMost = std::numeric_limits<int>::max();
  constexpr int kLeast = std::numeric_limits<int>::min();
  struct Case {
    int balance, added, result;
  };
  // A stored balance near the top (a damaged or edited store) and a race's reward on top of it.
  for (const Case& c : std::vector<Case>{{kMost - 500, 1000, kMost}, {kMost, 1, kMost}, {kLeast, -1, kLeast}}) {
    PlayerData::currency = c.balance;
    PlayerData::AddCurrency(c.added);
    EXPECT_EQ(PlayerData::currency, c.result) << c.balance << " + " << c.added;
    EXPECT_EQ(store().GetInt("Currency"), c.result);
  }
  // A price below zero pays the buyer; it still cannot wrap the wallet round.
  PlayerData::currency = kMost - 10;
  // Taking away -100 adds 100, which would pass the largest int by 90, so the balance stops there.
  PlayerData::DeductCurrency(-100);
  EXPECT_EQ(PlayerData::currency, kMost);
}

TEST_F(WalletTest, UnlockStoresOneUnderExactlyThatName) {
  PlayerData::Unlock("Bike 2");
  EXPECT_EQ(store().GetInt("Bike 2"), 1);
  EXPECT_FALSE(store().Has("bike 2"));
}

TEST_F(WalletTest, ClearDataForgetsEverythingAndStartsAfresh) {
  store().SetInt("Bike 2", 1);
  store().SetString("BestTimeGame", "01:00:00");
  PlayerData::currency = 42;
  testing_support::LogCapture log;
  PlayerData::ClearData();
  EXPECT_FALSE(store().Has("Bike 2"));
  EXPECT_FALSE(store().Has("BestTimeGame"));
  // The old balance of 42 must give way to the 5000 a new player gets, in the field as well as in
  // the store.
  EXPECT_EQ(PlayerData::currency, 5000);
  EXPECT_EQ(store().GetInt("Currency"), 5000);
  EXPECT_TRUE(log.Contains("Player data has been reset."));
}

}  // namespace
