#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/app/AppOptions.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RayHit.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshSource.h"
#include "platform/render/Terrain.h"
#include "platform/resources/AssetPaths.h"
#include "platform/store/Store.h"
#include "race/RaceManager.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "track/BestLapKeys.h"
#include "track/Checkpoint.h"
#include "track/TrackBuilder.h"
#include "track/TrackCentreLine.h"
#include "track/TrackFile.h"
#include "track/WaypointCircuit.h"

namespace {

using moltarra::TrackBuilder;

class TrackBuilderTest : public testing_support::EngineTest {
 protected:
  // A race manager first (as in the shipped scenes), then the track.
  TrackBuilder* Build(const std::string& track) {
    engine::CreateObject("Race_Manager")->AddComponent<moltarra::RaceManager>();
    engine::SceneObject* holder = engine::CreateObject("Track");
    holder->SetActive(false);
    auto* builder = holder->AddComponent<TrackBuilder>();
    builder->track = track;
    holder->SetActive(true);
    Frames(1);
    return builder;
  }
  engine::SceneObject* Child(TrackBuilder& builder, const std::string& path) {
    engine::Node* node = builder.node().Find(path);
    return node ? &node->object() : nullptr;
  }
  // How far a point lies along the lap, by the nearest point of the route.
  static float Along(const moltarra::TrackCentreLine& line, const glm::vec3& p) {
    float best = 1e9f, at = 0;
    for (const auto& s : line.Stations(1.0f)) {
      float d = glm::distance(s.position, p);
      if (d < best) best = d, at = s.distance;
    }
    return at;
  }
};

TEST_F(TrackBuilderTest, EveryShippedTrackBuildsItsMarkersOnTheRoad) {
  for (const auto& entry : std::filesystem::directory_iterator(engine::AssetPaths::Resolve("tracks"))) {
    if (entry.path().extension() != ".json") continue;
    std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    testing_support::LogCapture log;
    TrackBuilder* builder = Build(name);
    ASSERT_TRUE(builder->built()) << log.text();
    auto description = moltarra::TrackFile::Read(entry.path()).track;
    ASSERT_TRUE(description);
    moltarra::TrackCentreLine line(description->points);

    // The route closes on itself and measures about the lap.
    auto* route = Child(*builder, "Route")->GetComponent<moltarra::WaypointCircuit>();
    ASSERT_NE(route, nullptr);
    EXPECT_NEAR(route->Length(), line.length(), line.length() * 0.01f);
    EXPECT_NEAR(glm::distance(route->GetRoutePosition(0), line.At(0).position), 0.0f, 0.01f);

    // The race manager has the containers; the grid lies behind the line, staggered.
    auto& race = *moltarra::RaceManager::Instance();
    ASSERT_EQ(race.spawnpointContainer.Get(), Child(*builder, "Grid"));
    EXPECT_EQ(race.pathContainer.Get(), Child(*builder, "Path"));
    EXPECT_EQ(race.checkpointContainer.Get(), Child(*builder, "Checkpoints"));
    EXPECT_EQ(race.startPoint.Get(), Child(*builder, "TimeTrialStart"));
    auto slots = race.spawnpointContainer->node().children();
    ASSERT_GE(slots.size(), 8u);
    float previous = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
      glm::vec3 p = slots[i]->position();
      float behind = line.length() - Along(line, p);
      EXPECT_GT(behind, previous) << "slot " << i + 1;
      previous = behind;
      auto s = line.At(-behind);
      float across = glm::dot(p - s.position, s.right);
      EXPECT_LT(i % 2 == 0 ? across : -across, -0.5f) << "slot " << i + 1 << " is not staggered";
    }
    float start = line.length() - Along(line, race.startPoint->node().position());
    EXPECT_GT(start, previous);  // the time-trial start lies behind the grid

    engine::SceneObject* finish = Child(*builder, "FinishLine");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->tag(), "FinishLine");
    auto checkpoints = race.checkpointContainer->node().children();
    ASSERT_EQ(checkpoints.size(), description->checkpoints.size());
    for (size_t i = 0; i < checkpoints.size(); ++i) {
      auto* marker = checkpoints[i]->object().GetComponent<moltarra::Checkpoint>();
      ASSERT_NE(marker, nullptr);
      EXPECT_EQ(marker->checkpointType, description->checkpoints[i].type);
      EXPECT_NEAR(Along(line, checkpoints[i]->position()), description->checkpoints[i].distance, 1.5f);
    }

    // The road, its lines and the barriers are made in parts a few tens of metres long, so
    // that a view draws only the parts it sees; every part takes the one material.
    for (const char* path : {"Road/Surface", "Road/Line Left", "Road/Line Right", "Barriers/Walls"}) {
      SCOPED_TRACE(path);
      engine::SceneObject* piece = Child(*builder, path);
      ASSERT_NE(piece, nullptr);
      const engine::Mesh& mesh = *piece->GetComponent<engine::MeshSource>()->mesh();
      if (std::string(path) != "Barriers/Walls") {
        EXPECT_GE(mesh.subMeshCount(), line.length() / 40.0f);
      }
      for (int part = 0; part < mesh.subMeshCount(); ++part) {
        glm::vec3 size = mesh.subMeshBounds(part).size();
        EXPECT_LT(glm::length(glm::vec2(size.x, size.z)), 60.0f) << "part " << part;
      }
      const auto& materials = piece->GetComponent<engine::MeshRenderer>()->materials();
      ASSERT_EQ(static_cast<int>(materials.size()), mesh.subMeshCount());
      for (const auto& material : materials) EXPECT_EQ(material, materials.front());
    }

    // Wheels find the road along the whole lap, and the ground beside it at about its height.
    auto& physics = engine::PhysicsWorld::Current();
    uint32_t track = engine::Layers::Mask({"Track"});
    for (const auto& s : line.Stations(25.0f)) {
      engine::RayHit hit;
      ASSERT_TRUE(physics.Raycast(s.position + glm::vec3(0, 3, 0), {0, -1, 0}, 10, track, hit)) << s.distance;
      EXPECT_EQ(hit.object->name(), "Surface") << s.distance;
      EXPECT_NEAR(hit.point.y, s.position.y, 0.05f) << s.distance;
      glm::vec3 beside = s.RightEdge() + s.right * 3.0f;
      ASSERT_TRUE(physics.Raycast(beside + glm::vec3(0, 3, 0), {0, -1, 0}, 10, track, hit)) << s.distance;
      EXPECT_NEAR(hit.point.y, s.position.y, 0.3f) << s.distance;
    }
    auto* terrain = engine::Terrain::Active();
    ASSERT_NE(terrain, nullptr);
    for (const auto& s : line.Stations(7.0f)) {
      EXPECT_LT(terrain->HeightAt(s.position), s.position.y) << "the ground shows through the road at " << s.distance;
    }
    EXPECT_FALSE(log.Contains("[error]")) << log.text();

    for (engine::SceneObject* root : scene().Roots()) engine::Destroy(root);
    Frames(1);
  }
}

TEST_F(TrackBuilderTest, ARefusedFileBuildsNothingAndSaysWhy) {
  auto file = tempDir() / "Broken.json";
  std::ofstream(file) << R"({"points": [[0, 0, 5, 5], [100, 0, 5, 5], [50, 80, 5, 5]]})";
  testing_support::LogCapture log;
  TrackBuilder* builder = Build(file.string());
  EXPECT_FALSE(builder->built());
  EXPECT_EQ(builder->node().children().size(), 0u);
  EXPECT_EQ(log.CountOf("[error]"), 1);
  EXPECT_TRUE(log.Contains(file.string() + ": the centre line needs at least 4 points (found 3)")) << log.text();
  EXPECT_FALSE(moltarra::RaceManager::Instance()->pathContainer);
}

// Each track keeps its own best lap, named after the track. A best that earlier builds kept
// under the scene's name belongs to the scene's own track and is carried over to it once;
// a track raced in its place (--track) starts without one, and nothing stored is lost.
TEST_F(TrackBuilderTest, TheBestLapIsKeptPerTrackAndTheScenesOldBestCarriesOverToItsOwnTrack) {
  const std::string scene = engine().activeScene().name();
  ASSERT_NE(scene, "TestTrack");
  struct Case {
    const char* what;
    bool asOwnTrack;     // the scene's own track, not one asked for on the command line
    float trackBest;     // already stored for the track (0: none)
    float expectedBest;  // the track's best afterwards (0: none)
  } cases[] = {
      {"the scene's own track takes the scene's old best", true, 0, 81.5f},
      {"a best of the track's own stays", true, 70, 70},
      {"a track raced in the scene's place starts with none", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store().Clear();
    store().SetFloat("BestTimeFloat" + scene, 81.5f);
    store().SetString("BestTime" + scene, "01:21:50");
    if (c.trackBest > 0) store().SetFloat("BestTimeFloatTestTrack", c.trackBest);
    engine::AppOptions::Current().track = c.asOwnTrack ? "" : engine::AssetPaths::Resolve("tracks/TestTrack.json");
    TrackBuilder* builder = Build(c.asOwnTrack ? "TestTrack" : "Harbour");
    engine::AppOptions::Current().track.clear();
    ASSERT_TRUE(builder->built());
    EXPECT_EQ(moltarra::BestLapKeys::TrackName(), "TestTrack");
    EXPECT_FLOAT_EQ(store().GetFloat("BestTimeFloatTestTrack"), c.expectedBest);
    EXPECT_EQ(store().GetString("BestTimeTestTrack"), c.expectedBest == 81.5f ? "01:21:50" : "");
    EXPECT_FLOAT_EQ(store().GetFloat("BestTimeFloat" + scene), 81.5f);  // the old keys stay
    for (engine::SceneObject* root : this->scene().Roots()) engine::Destroy(root);
    Frames(1);
  }
  // Without a track built from a file the scene's name names the best lap, as before.
  EXPECT_EQ(moltarra::BestLapKeys::TrackName(), scene);
}

}  // namespace
