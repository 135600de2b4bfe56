#pragma once
#include <map>
#include <string>
#include <string_view>

#include "platform/services/ServiceTexts.h"

namespace engine::services {

// The platform services' settings, read from assets/settings/services.json:
//   {"storeAddress": "https://...", "leaderboardSize": 10,
//    "leaderboards": {"Leaderboard": {"title": "Best race time", "titles": {"Turkish": "..."},
//                                     "lowerIsBetter": true, "format": "milliseconds"}},
//    "achievements": {"TenRaces": {"title": "Ten races", "steps": 10}},
//    "screens": {"English": {"reviewTitle": "...", "reviewLines": ["...", "..."], "rateButton": "...",
//                            "laterButton": "...", "noScores": "...", "closeButton": "..."}, "Japanese": {...}}}
// A missing or broken file gives one error line and these defaults.
struct ServicesConfig {
  struct LeaderboardInfo {
    std::string title;
    std::map<std::string, std::string, std::less<>> titles;  // by language name, where it has its own
    bool lowerIsBetter = true;
    std::string format = "number";  // or "milliseconds": shown as a race time

    const std::string& TitleIn(std::string_view language) const;
  };
  struct AchievementInfo {
    std::string title;
    int steps = 1;
  };

  std::string storeAddress;
  int leaderboardSize = 10;
  std::map<std::string, LeaderboardInfo, std::less<>> leaderboards;
  std::map<std::string, AchievementInfo, std::less<>> achievements;
  ServiceTextsByLanguage screens;  // the words of the service's own screens, by language

  static ServicesConfig Load();
  const LeaderboardInfo& LeaderboardFor(std::string_view id) const;
};

}  // namespace engine::services
