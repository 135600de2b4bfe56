#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

struct ServicesConfig;

// The words of the service's own screens (the store's review card, the leaderboard view),
// in the device's language, as a phone shows its store and game service in the language it
// is set to. The game gives its words in its service settings ("screens", by language
// name); a language it gives none for speaks its English, and whatever the game leaves out
// the engine's own plain English words.
struct ServiceTexts {
  std::string reviewTitle;
  std::vector<std::string> reviewLines;
  std::string rateButton;
  std::string laterButton;
  std::string noScores;
  std::string closeButton;

  // By language name ("English", "Japanese", "Turkish", ...), as the device reports it.
  static ServiceTexts For(const ServicesConfig& config, std::string_view language);
  static ServiceTexts ForDevice();
  // The engine's own words, naming no game.
  static const ServiceTexts& Plain();
};

using ServiceTextsByLanguage = std::map<std::string, ServiceTexts, std::less<>>;

}  // namespace engine::services
