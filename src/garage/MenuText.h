#pragma once
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// A garage label in the player's language. The scene holds the English words, which are
// also the key of the translation.
// Languages the garage has no words for keep the English ones, as the title does.
class MenuText : public engine::Component {
 public:
  static void Describe(engine::Fields&) {}

  void OnStart() override;

  // The garage's words for `english` in `language` (a system language name).
  static std::string Translate(std::string_view english, std::string_view language);
  // An amount of money as the garage shows it in `language`: "$ 1,500", on a Turkish device "$ 1.500".
  static std::string Money(int amount, std::string_view language);
};

}  // namespace moltarra
