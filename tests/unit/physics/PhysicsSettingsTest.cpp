/*
 * Checks what physics settings come out of the shipped file, of JSON given in memory and of input
 * that is missing or malformed. Each load yields a layer collision matrix, a gravity vector and a
 * bit mask of ground layers; bad input is logged and leaves usable values instead of failing.
 * Layer names live in a table shared by the whole process, so a test whose settings add a layer
 * has to restore it.
 */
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
  // Stops here if the name is unknown, before the index is used to look anything up in the matrix.
  ASSERT_GE(ignore, 0);
  EXPECT_FALSE(settings.matrix.Collides(ignore, Layers::Index("Default")));
  EXPECT_FALSE(settings.matrix.Collides(ignore, ignore));
  EXPECT_TRUE(settings.matrix.Collides(ignore, Layers::Index("Track")));
  EXPECT_TRUE(settings.matrix.Collides(Layers::Index("Default"), Layers::Index("Default")));
  EXPECT_FLOAT_EQ(settings.gravity.y, -9.81f);
  EXPECT_EQ(settings.groundLayers, 1u << Layers::Index("Track")) << "the road, kerbs and terrain are ground";
  // The built-in defaults have to name the same ground as the file, so a run without the file
  // treats the same layers as ground.
  EXPECT_EQ(PhysicsSettings::Defaults().groundLayers, settings.groundLayers);
}

TEST(PhysicsSettings, ReadsLayersPairsAndGravity) {
  nlohmann::json json = nlohmann::json::parse(R"({
    "gravity": [0, -3, 0],
    "layers": {"Pickups": 20},
    "ignoredPairs": [["Pickups", "Track"]],
    "groundLayers": ["Pickups", "Track"]})");
  PhysicsSettings settings = PhysicsSettings::FromJson(json, "test");
  EXPECT_EQ(Layers::Index("Pickups"), 20);
  EXPECT_FALSE(settings.matrix.Collides(20, Layers::Index("Track")));
  // The pair is listed once, in one order, but has to hold both ways round.
  EXPECT_FALSE(settings.matrix.Collides(Layers::Index("Track"), 20));
  // Ignoring one pair leaves the layer's other collisions on, also those with itself.
  EXPECT_TRUE(settings.matrix.Collides(20, 20));
  EXPECT_FLOAT_EQ(settings.gravity.y, -3);
  EXPECT_EQ(settings.groundLayers, (1u << 20) | (1u << Layers::Index("Track")));
  // Takes "Pickups" out of the shared table again, so that later tests start from the default
  // names.
  Layers::ResetToDefaults();
}

TEST(PhysicsSettings, BadFilesAndEntriesAreReportedAndSkipped) {
  testing_support::TempDir dir;
  testing_support::LogCapture log;
  std::ofstream(dir.path() / "broken.json") << "{ not json";
  PhysicsSettings broken = PhysicsSettings::Load(dir.path() / "broken.json");
  EXPECT_TRUE(log.Contains("not valid JSON"));
  // The fallback is the default matrix with its ignored pairs, not one in which everything
  // collides.
  EXPECT_FALSE(broken.matrix.Collides(Layers::Index("IgnoreCollision"), Layers::Index("Default")));

  PhysicsSettings missing = PhysicsSettings::Load(dir.path() / "missing.json");
  EXPECT_TRUE(log.Contains("Cannot read the physics settings"));
  EXPECT_FLOAT_EQ(missing.gravity.y, -9.81f);

  // Each entry is wrong in its own way: text for a vector, an unknown layer, a number for a pair.
  // "Track" stands beside two bad ground layers to show that they don't cost the good one its
  // place.
  nlohmann::json json = nlohmann::json::parse(
      R"({"gravity": "down", "ignoredPairs": [["Nowhere", "Default"], 3], "groundLayers": ["Track", "Moon", 4]})");
  PhysicsSettings partial = PhysicsSettings::FromJson(json, "partial.json");
  EXPECT_TRUE(log.Contains("partial.json: \"gravity\" should be three numbers"));
  EXPECT_TRUE(log.Contains("partial.json: no layer named \"Nowhere\""));
  EXPECT_TRUE(log.Contains("partial.json: 3 is not a pair of layer names"));
  EXPECT_TRUE(log.Contains("partial.json: no layer named \"Moon\" for \"groundLayers\""));
  EXPECT_TRUE(log.Contains("partial.json: no layer named 4 for \"groundLayers\""));
  EXPECT_EQ(partial.groundLayers, 1u << Layers::Index("Track")) << "the good names are kept";
  EXPECT_FLOAT_EQ(partial.gravity.y, -9.81f);
}

}  // namespace
