#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "platform/core/Layers.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/resources/AssetPaths.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::Layers;
using engine::PhysicsSettings;

TEST(PhysicsSettings, TheShippedFileKeepsIgnoreCollisionOffRacersButOnTheTrack) {
  PhysicsSettings settings = PhysicsSettings::Load(engine::AssetPaths::Resolve("settings/physics.json"));
  int ignore = Layers::Index("IgnoreCollision");
  ASSERT_GE(ignore, 0);
  EXPECT_FALSE(settings.matrix.Collides(ignore, Layers::Index("Default")));
  EXPECT_FALSE(settings.matrix.Collides(ignore, ignore));
  EXPECT_TRUE(settings.matrix.Collides(ignore, Layers::Index("Track")));
  EXPECT_TRUE(settings.matrix.Collides(Layers::Index("Default"), Layers::Index("Default")));
  EXPECT_FLOAT_EQ(settings.gravity.y, -9.81f);
}

TEST(PhysicsSettings, ReadsLayersPairsAndGravity) {
  nlohmann::json json = nlohmann::json::parse(R"({
    "gravity": [0, -3, 0],
    "layers": {"Pickups": 20},
    "ignoredPairs": [["Pickups", "Track"]]})");
  PhysicsSettings settings = PhysicsSettings::FromJson(json, "test");
  EXPECT_EQ(Layers::Index("Pickups"), 20);
  EXPECT_FALSE(settings.matrix.Collides(20, Layers::Index("Track")));
  EXPECT_FALSE(settings.matrix.Collides(Layers::Index("Track"), 20));
  EXPECT_TRUE(settings.matrix.Collides(20, 20));
  EXPECT_FLOAT_EQ(settings.gravity.y, -3);
  Layers::ResetToDefaults();
}

TEST(PhysicsSettings, BadFilesAndEntriesAreReportedAndSkipped) {
  testing_support::TempDir dir;
  testing_support::LogCapture log;
  std::ofstream(dir.path() / "broken.json") << "{ not json";
  PhysicsSettings broken = PhysicsSettings::Load(dir.path() / "broken.json");
  EXPECT_TRUE(log.Contains("not valid JSON"));
  EXPECT_FALSE(broken.matrix.Collides(Layers::Index("IgnoreCollision"), Layers::Index("Default")));

  PhysicsSettings missing = PhysicsSettings::Load(dir.path() / "missing.json");
  EXPECT_TRUE(log.Contains("Cannot read the physics settings"));
  EXPECT_FLOAT_EQ(missing.gravity.y, -9.81f);

  nlohmann::json json = nlohmann::json::parse(R"({"gravity": "down", "ignoredPairs": [["Nowhere", "Default"], 3]})");
  PhysicsSettings partial = PhysicsSettings::FromJson(json, "partial.json");
  EXPECT_TRUE(log.Contains("partial.json: \"gravity\" should be three numbers"));
  EXPECT_TRUE(log.Contains("partial.json: no layer named \"Nowhere\""));
  EXPECT_TRUE(log.Contains("partial.json: 3 is not a pair of layer names"));
  EXPECT_FLOAT_EQ(partial.gravity.y, -9.81f);
}

}  // namespace
