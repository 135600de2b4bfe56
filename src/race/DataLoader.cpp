#include "race/DataLoader.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/store/Store.h"
#include "race/RaceManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(DataLoader);

void DataLoader::Describe(engine::Fields& f) {
  f.Add("ResourceFolder", &DataLoader::ResourceFolder).Op("LoadRacePreferences", &DataLoader::LoadRacePreferences);
}

void DataLoader::LoadRacePreferences() {
  RaceManager* race = RaceManager::Instance();
  engine::Store* store = engine::Store::Current();
  if (!race || !store) {
    spdlog::error("Race settings cannot be loaded without a race manager and a settings store");
    return;
  }
  if (store->HasKey("PlayerVehicle")) {
    std::string vehicle = store->GetString("PlayerVehicle");
    spdlog::info("Loading Player Vehicle : {}", vehicle);
    std::string path = ResourceFolder + vehicle;
    race->playerCar = engine::Resources::TemplateExists(path) ? engine::Resources::LoadTemplate(path) : nullptr;
  }
  if (store->HasKey("PlayerName")) {
    race->playerName = store->GetString("PlayerName");
    spdlog::info("Loading Player Name : {}", race->playerName);
  }
  if (store->HasKey("Laps")) {
    race->totalLaps = store->GetInt("Laps");
    spdlog::info("Loading Laps : {}", race->totalLaps);
  }
  race->totalRacers = store->GetInt("Opponents", 0) + 1;
  if (store->HasKey("RaceType")) {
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
