#pragma once
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class RaceManager;

// Copies the race settings the garage stored into the scene's race manager.
class DataLoader : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  // The resource folder holding the player vehicle templates.
  std::string ResourceFolder = "PlayerVehicles/";

  void LoadRacePreferences();

  // The name the player gave in the garage's settings. A field left empty (or only spaces)
  // names nobody: the racer keeps the race's own name for the player.
  static std::optional<std::string> StoredPlayerName();

 private:
  static void LoadPlayerVehicle(RaceManager& race, const std::string& path);
};

}  // namespace moltarra
