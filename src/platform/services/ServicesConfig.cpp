/*
 * Turns the JSON settings into a ServicesConfig: Load parses the file and hands each section it
 * finds to a reader, which fills one map under the entries' own JSON keys. Screen words and
 * translated titles of the wrong type are skipped one by one, while a wrong type met by value()
 * throws and makes Load give up all it has read. The two lookups at the end always return
 * something, falling back to the main title or to a default entry.
 */
#include "platform/services/ServicesConfig.h"

#include <spdlog/spdlog.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/resources/AssetPaths.h"

namespace engine::services {

namespace {

// The title in other languages: "titles": {"Japanese": "...", ...}; an entry that is not a
// text is left out, so that language shows the main title.
void ReadTitles(const nlohmann::json& leaderboard, ServicesConfig::LeaderboardInfo& info) {
  auto titles = leaderboard.find("titles");
  if (titles == leaderboard.end() || !titles->is_object()) return;
  for (auto it = titles->begin(); it != titles->end(); ++it) {
    if (it->is_string()) info.titles[it.key()] = it->get<std::string>();
  }
}

void ReadLeaderboards(const nlohmann::json& all, ServicesConfig& config) {
  for (auto it = all.begin(); it != all.end(); ++it) {
    ServicesConfig::LeaderboardInfo info;
    // Without a title the entry shows its key. value() throws when the entry is not an object or
    // the member has another type, and that ends the whole load.
    info.title = it->value("title", it.key());
    ReadTitles(*it, info);
    info.lowerIsBetter = it->value("lowerIsBetter", true);
    info.format = it->value("format", "number");
    config.leaderboards[it.key()] = info;
  }
}

void ReadAchievements(const nlohmann::json& all, ServicesConfig& config) {
  for (auto it = all.begin(); it != all.end(); ++it) {
    ServicesConfig::AchievementInfo info;
    info.title = it->value("title", it.key());
    // 0 or -5 becomes 1, and 10 stays 10.
    info.steps = std::max(1, it->value("steps", 1));
    config.achievements[it.key()] = info;
  }
}

// A word that is not a text is left out, as a word not given.
std::string Word(const nlohmann::json& words, const char* key) {
  auto it = words.find(key);
  return it != words.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void ReadScreens(const nlohmann::json& all, ServicesConfig& config) {
  if (!all.is_object()) return;
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (!it->is_object()) continue;
    // The words follow the order of the struct's members. The lines start empty and are filled
    // below; whatever stays empty counts as not given when ServiceTexts::For lays the layers.
    ServiceTexts texts{Word(*it, "reviewTitle"), {},
                       Word(*it, "rateButton"),  Word(*it, "laterButton"),
                       Word(*it, "noScores"),    Word(*it, "closeButton")};
    if (auto lines = it->find("reviewLines"); lines != it->end() && lines->is_array()) {
      for (const auto& line : *lines) {
        if (line.is_string()) texts.reviewLines.push_back(line.get<std::string>());
      }
    }
    config.screens[it.key()] = std::move(texts);
  }
}

}  // namespace

ServicesConfig ServicesConfig::Load() {
  ServicesConfig config;
  const auto path = AssetPaths::Resolve("settings/services.json");
  std::ifstream in(path);
  if (!in) {
    spdlog::error("No game service settings in {}: no store address, leaderboards without titles", path.string());
    return config;
  }
  try {
    auto json = nlohmann::json::parse(in);
    config.storeAddress = json.value("storeAddress", "");
    // 0 gives 1, 500 gives 100, and a missing entry gives 10.
    config.leaderboardSize = std::clamp(json.value("leaderboardSize", 10), 1, 100);
    if (json.contains("leaderboards")) ReadLeaderboards(json["leaderboards"], config);
    if (json.contains("achievements")) ReadAchievements(json["achievements"], config);
    if (json.contains("screens")) ReadScreens(json["screens"], config);
  } catch (const nlohmann::json::exception& e) {
    spdlog::error("{}: {}", path.string(), e.what());
    // A new object rather than config, because the readers may have filled part of config before
    // the throw.
    return ServicesConfig{};
  }
  return config;
}

const std::string& ServicesConfig::LeaderboardInfo::TitleIn(std::string_view language) const {
  auto it = titles.find(language);
  return it == titles.end() ? title : it->second;
}

const ServicesConfig::LeaderboardInfo& ServicesConfig::LeaderboardFor(std::string_view id) const {
  // Static, so the reference stays valid after the return. An unknown id thus has an empty title,
  // lower scores as better and the "number" format.
  static const LeaderboardInfo unknown;
  auto it = leaderboards.find(id);
  return it == leaderboards.end() ? unknown : it->second;
}

}  // namespace engine::services
