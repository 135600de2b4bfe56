#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

// The words of the service's own screens (the store's review card, the leaderboard view),
// in the device's language, as a phone shows its store and game service in the language it
// is set to. Languages without a set of their own get the English one.
struct ServiceTexts {
  std::string reviewTitle;
  std::vector<std::string> reviewLines;
  std::string rateButton;
  std::string laterButton;
  std::string noScores;
  std::string closeButton;

  // By language name ("English", "Japanese", "Turkish", ...), as the device reports it.
  static const ServiceTexts& For(std::string_view language);
  static const ServiceTexts& ForDevice();
};

}  // namespace engine::services
