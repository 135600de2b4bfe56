/*
 * Keeps the balance in memory and its stored copy in step: each method that changes the balance
 * saves it at once. LoadCurrency has to run first, since the balance is 0 until then and
 * AddCurrency would save a sum based on that 0 over the stored one. Without a store the balance
 * lives on in memory only, and an error is logged.
 */
#include "race/PlayerData.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/core/ComponentRegistry.h"
#include "platform/store/Store.h"

namespace moltarra {

MOLTARRA_COMPONENT(PlayerData);

int PlayerData::currency = 0;

namespace {
engine::Store* StoreOrComplain() {
  engine::Store* store = engine::Store::Current();
  if (!store) spdlog::error("The wallet has no settings store to keep the balance in");
  return store;
}

// A balance at the top of the wallet's range stays there instead of turning into a debt.
int Saturated(int64_t balance) {
  return static_cast<int>(
      std::clamp<int64_t>(balance, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void PlayerData::LoadCurrency() {
  engine::Store* store = StoreOrComplain();
  if (store && store->Has("Currency")) {
    currency = store->GetInt("Currency");
    return;
  }
  currency = startingCurrency;
  SaveCurrency();
}

void PlayerData::SaveCurrency() {
  if (engine::Store* store = StoreOrComplain()) store->SetInt("Currency", currency);
}

void PlayerData::AddCurrency(int amount) {
  // Summed in 64 bits, because an int could overflow before Saturated clamps the result.
  currency = Saturated(int64_t{currency} + amount);
  SaveCurrency();
}

void PlayerData::DeductCurrency(int amount) {
  // A balance of 100 less 250 becomes -150; at zero or below, nothing more is taken.
  if (currency > 0) currency = Saturated(int64_t{currency} - amount);
  SaveCurrency();
}

void PlayerData::Unlock(std::string_view name) {
  if (engine::Store* store = StoreOrComplain()) store->SetInt(name, 1);
}

void PlayerData::ClearData() {
  if (engine::Store* store = StoreOrComplain()) store->Clear();
  currency = startingCurrency;
  SaveCurrency();
  spdlog::info("Player data has been reset.");
}

}  // namespace moltarra
