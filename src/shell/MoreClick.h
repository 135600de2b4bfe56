#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// The title's more-games button: opens the page for the device's language in the browser.
class MoreClick : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  std::string defaultPage = "https://games.moltarra.example/";
  std::string japanesePage = "https://games.moltarra.example/ja/";
  std::string turkishPage = "https://games.moltarra.example/tr/";

  void OnClick();
};

}  // namespace moltarra
