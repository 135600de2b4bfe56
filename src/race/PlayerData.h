#pragma once
#include <string_view>

#include "platform/core/Component.h"

namespace moltarra {

// The player's wallet of in-game currency, kept in the settings store under
// "Currency", and the unlocks of vehicles and tracks by name. All class-level: no
// instance is needed.
class PlayerData : public engine::Component {
 public:
  static constexpr int startingCurrency = 5000;
  // The balance; meaningful once LoadCurrency has run.
  static int currency;

  static void LoadCurrency();
  static void SaveCurrency();
  static void AddCurrency(int amount);
  static void DeductCurrency(int amount);
  static void Unlock(std::string_view name);
  // Forgets everything the game has stored and starts the wallet afresh.
  static void ClearData();
};

}  // namespace moltarra
