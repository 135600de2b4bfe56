#include "race/DataLoader.h"

#include <spdlog/spdlog.h>
#include <optional>

#include "platform/core/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/store/Store.h"
#include "race/RaceManager.h"
#include "track/RankManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(DataLoader);

namespace {

// The garage keeps the lap count within 1 to 1000; the ranking holds at most 100 racers.
constexpr int kMostLaps = 1000;
constexpr int kMostOpponents = RankManager::kMaxRacers - 1;

// A stored whole number within [lowest, highest]; anything else (text, a float, a number
// out of range) is refused with one error line naming the key, and the race keeps `kept`.
std::optional<int> StoredCount(const engine::Store& store, const char* key, int lowest, int highest, int kept) {
  // Read with two different defaults: only a stored int gives the same value for both.
  int value = store.GetInt(key, 0);
  if (value != store.GetInt(key, 1)) {
    spdlog::error("Stored race setting \"{}\" is not a whole number; the race keeps {}", key, kept);
    return std::nullopt;
  }
  if (value < lowest || value > highest) {
    spdlog::error("Stored race setting \"{}\" is {}, outside {} to {}; the race keeps {}", key, value, lowest, highest,
                  kept);
    return std::nullopt;
  }
  return value;
}

}  // namespace

void DataLoader::Describe(engine::Fields& f) {
  f.Add("ResourceFolder", &DataLoader::ResourceFolder).Op("LoadRacePreferences", &DataLoader::LoadRacePreferences);
}

void DataLoader::LoadPlayerVehicle(RaceManager& race, const std::string& path) {
  if (!engine::Resources::TemplateExists(path)) {
    race.playerCar = nullptr;  // a vehicle the game does not have: the race asks for one
    return;
  }
  // A vehicle the player chose whose file is damaged must not leave the race without a rider:
  // the scene's own vehicle rides instead (the template loader has said what is wrong).
  if (engine::SceneObject* vehicle = engine::Resources::LoadTemplate(path)) {
    race.playerCar = vehicle;
  } else if (race.playerCar) {
    spdlog::error("The stored player vehicle \"{}\" cannot be loaded; the race uses the scene's own vehicle", path);
  }
}

std::optional<std::string> DataLoader::StoredPlayerName() {
  engine::Store* store = engine::Store::Current();
  if (!store || !store->Has("PlayerName")) return std::nullopt;
  std::string name = store->GetString("PlayerName");
  if (name.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
  return name;
}

void DataLoader::LoadRacePreferences() {
  RaceManager* race = RaceManager::Instance();
  engine::Store* store = engine::Store::Current();
  if (!race || !store) {
    spdlog::error("Race settings cannot be loaded without a race manager and a settings store");
    return;
  }
  if (store->Has("PlayerVehicle")) {
    std::string vehicle = store->GetString("PlayerVehicle");
    spdlog::info("Loading Player Vehicle : {}", vehicle);
    LoadPlayerVehicle(*race, ResourceFolder + vehicle);
  }
  if (std::optional<std::string> name = StoredPlayerName()) {
    race->playerName = *name;
    spdlog::info("Loading Player Name : {}", race->playerName);
  }
  if (store->Has("Laps")) {
    if (auto laps = StoredCount(*store, "Laps", 1, kMostLaps, race->totalLaps)) {
      race->totalLaps = *laps;
      spdlog::info("Loading Laps : {}", race->totalLaps);
    }
  }
  // A player who never chose in the garage races the scene's own field of opponents, as with
  // every other setting not stored (one racer alone would be no race for a first start).
  if (store->Has("Opponents")) {
    if (auto opponents = StoredCount(*store, "Opponents", 0, kMostOpponents, race->totalRacers - 1)) {
      race->totalRacers = *opponents + 1;
    }
  }
  if (store->Has("RaceType")) {
    std::string type = store->GetString("RaceType");
    RaceManager::RaceType parsed;
    if (type.empty()) {
      spdlog::info("Race type was not loaded");
    } else if (engine::ParseEnum(type, parsed)) {
      spdlog::info("Loading Race Type : {}", type);
      race->_raceType = parsed;
    }
  }
}

}  // namespace moltarra
