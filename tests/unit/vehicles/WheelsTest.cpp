/*
 * Checks how a wheel recognises the ground under it and how loud its skid sounds. Test textures
 * serve as identities: the same cached pointer goes into the road or terrain and into the wheels'
 * surface types, and currentGround is compared with it. A test builds the ground, spawns vehicles,
 * calls UseTestGrounds and then steps the physics before it reads a ground or a volume. Sound
 * capture is started before the shell, except in the fixture where nobody listens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "VehicleFixture.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Node.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshSource.h"
#include "platform/render/Terrain.h"
#include "shell/MainManager.h"
#include "vehicles/Wheels.h"

namespace {

using moltarra::Wheels;

// Ground textures of the test's own, one per kind, named like the templates' surface kinds.
engine::TexturePtr Ground(const std::string& kind) {
  // Kept for the whole run, so asking twice for a kind gives the same pointer. The pictures are
  // all alike, and a second texture for the same kind would fail the comparisons.
  static std::map<std::string, engine::TexturePtr> made;
  engine::TexturePtr& texture = made[kind];
  if (!texture) texture = engine::Texture::FromImage("test ground " + kind, engine::Image(4, 4));
  return texture;
}

// The wheels tell the grounds apart by the test's textures.
void UseTestGrounds() {
  // Reaches only wheels that exist at the time of the call, so it has to follow the spawning.
  // Names are put in lower case to match the keys used by the grounds: "Grass" becomes "grass".
  for (Wheels* wheels : engine::FindComponents<Wheels>()) {
    for (Wheels::SurfaceType& surface : wheels->surfaceTypes) {
      std::string kind = surface.surfaceName;
      std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
      surface.texture = Ground(kind);
    }
  }
}

engine::MaterialPtr Painted(const char* name) {
  auto material = std::make_shared<engine::Material>();
  material->name = name;
  material->texture = Ground(name);
  return material;
}

// Wheels over grounds of their own; the flat box of the fixture lies far below them. The
// game's sound is captured, so that there is someone to hear the skids.
class WheelsTest : public testing_support::VehicleTest {
 protected:
  virtual bool Heard() const { return true; }

  // Replaces the base set-up instead of calling it, because that would lay a box at height 0,
  // right under the roads built here. If the capture fails to start, the assertion ends the set-up
  // and GoogleTest skips the test body.
  void SetUp() override {
    if (Heard()) {
      ASSERT_TRUE(engine::AudioSystem::Current().StartCapture(tempDir() / "skids.wav"));
    }
    testing_support::MakeGround(-50, 10);
    testing_support::StartShellRunning();
  }

  // A 40 m square of road, its left half (x < 0) asphalt and its right half grass, as
  // two sub-meshes of one mesh.
  void MakeTwoMaterialRoad(bool oneMaterial = false) {
    std::vector<glm::vec3> vertices{{-20, 0, -20}, {0, 0, -20}, {20, 0, -20}, {-20, 0, 20}, {0, 0, 20}, {20, 0, 20}};
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->vertices = vertices;
    // Vertices 1 and 4 lie on x = 0 and are shared by both halves. The collider below lists the
    // triangles in the same order, 0 and 1 for the left half, 2 and 3 for the right, so a hit
    // triangle's number can be matched to a sub-mesh.
    mesh->subMeshes = {{{0, 3, 4, 0, 4, 1}}, {{1, 4, 5, 1, 5, 2}}};
    mesh->Changed();
    engine::SceneObject* road = engine::CreateObject("Road");
    road->AddComponent<engine::MeshSource>()->SetMesh(mesh);
    auto* renderer = road->AddComponent<engine::MeshRenderer>();
    // One material for two sub-meshes leaves the right half without an entry of its own.
    if (oneMaterial) {
      renderer->SetMaterials({Painted("kerb")});
    } else {
      renderer->SetMaterials({Painted("asphalt"), Painted("grass")});
    }
    road->AddComponent<engine::MeshCollider>()->SetMesh(vertices, {0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2});
  }

  // A flat 100 m terrain from (-50, -50) with a 4 by 4 mix map over asphalt, grass and gravel.
  engine::Terrain* MakeTerrain(std::vector<float> weights) {
    engine::SceneObject* object = engine::CreateObject("Terrain");
    object->node().SetPosition({-50, 0, -50});
    auto* terrain = object->AddComponent<engine::Terrain>();
    terrain->size = {100, 10, 100};
    terrain->layers = {{Ground("asphalt")}, {Ground("grass")}, {Ground("gravel")}};
    terrain->SetHeights(2, 2, {0, 0, 0, 0});
    // Needs 4 x 4 x 3 = 48 weights, cell by cell with one weight per layer in the order above.
    // Cells makes them by repeating a single cell 16 times, so the result does not depend on where
    // the bike stands.
    terrain->SetMixMap(4, 4, 3, std::move(weights));
    // The collider has its own copy of size and heights, which must agree with the drawn terrain.
    object->AddComponent<engine::TerrainCollider>()->SetHeights(2, {100, 10, 100}, {0, 0, 0, 0});
    return terrain;
  }

  static std::vector<float> Cells(std::vector<float> cell) {
    std::vector<float> all;
    for (int i = 0; i < 16; ++i) all.insert(all.end(), cell.begin(), cell.end());
    return all;
  }

  Wheels& RearWheels(moltarra::Motorbike_Controller& bike) { return *bike.RearWC->GetComponent<Wheels>(); }
};

TEST_F(WheelsTest, OnAMeshTheSubMeshUnderTheWheelNamesTheGround) {
  MakeTwoMaterialRoad();
  auto& left = Bike("PlayerVehicles/Vexl", {-10, 0.05f, 0});
  auto& right = Bike("PlayerVehicles/Vexl", {10, 0.05f, 0});
  RearWheels(left).meshSurfaceDetection = Wheels::MeshSurfaceDetection::MultipleMaterial;
  RearWheels(right).meshSurfaceDetection = Wheels::MeshSurfaceDetection::MultipleMaterial;
  UseTestGrounds();
  Steps(20);
  EXPECT_EQ(RearWheels(left).currentGround(), Ground("asphalt"));
  EXPECT_EQ(RearWheels(right).currentGround(), Ground("grass"));
  // With one material per object the first material's texture stands everywhere.
  RearWheels(right).meshSurfaceDetection = Wheels::MeshSurfaceDetection::SingleMaterial;
  Steps(2);
  EXPECT_EQ(RearWheels(right).currentGround(), Ground("asphalt"));
}

TEST_F(WheelsTest, OnATerrainTheHeaviestLayerWinsAndTiesGoToTheLowerLayer) {
  struct Case {
    std::vector<float> cell;
    const char* ground;
  };
  // In the second case layers 1 and 2 tie at 0.45 and the lower, grass, wins. With all weights at
  // 0 the three layers tie and layer 0, asphalt, wins.
  for (const Case& c : {Case{{0.2f, 0.7f, 0.1f}, "grass"}, Case{{0.1f, 0.45f, 0.45f}, "grass"},
                        Case{{0, 0, 0}, "asphalt"}, Case{{0, 0.2f, 0.8f}, "gravel"}}) {
    engine::Terrain* terrain = MakeTerrain(Cells(c.cell));
    auto& bike = Bike("PlayerVehicles/Vexl", {0, 0.05f, 0});
    UseTestGrounds();
    Steps(5);
    EXPECT_EQ(RearWheels(bike).currentGround(), Ground(c.ground)) << c.ground;
    // Bike and terrain are both removed, and a step is run, before the next case puts its own in
    // the same place. The new bike brings new wheels, hence UseTestGrounds in each round.
    engine::Destroy(&bike.object());
    engine::Destroy(&terrain->object());
    Steps(1);
  }
}

TEST_F(WheelsTest, AWheelInTheAirKeepsTheLastGround) {
  MakeTwoMaterialRoad(true);
  auto& bike = Bike("PlayerVehicles/Vexl", {0, 0.05f, 0});
  UseTestGrounds();
  Steps(5);
  // Makes sure a ground was found at all, since the last check is about keeping it.
  ASSERT_EQ(RearWheels(bike).currentGround(), Ground("kerb"));
  // Three steps are far too few to fall back from 8 m, so the wheel touches nothing during them.
  bike.node().SetPosition({0, 8, 0});
  Steps(3);
  EXPECT_EQ(RearWheels(bike).currentGround(), Ground("kerb"));
}

TEST_F(WheelsTest, ASlidingWheelSoundsItsGroundsSkidAndFallsQuietWhenItGrips) {
  MakeTwoMaterialRoad(true);
  auto& bike = DrivingBike();
  // Near the road's back edge, which leaves about 35 m to run before the mesh ends.
  bike.node().SetPosition({0, 0.05f, -15});
  UseTestGrounds();
  StepSeconds(1.5);
  Wheels& rear = RearWheels(bike);
  engine::AudioSource& sound = *rear.skidAudioSource;
  EXPECT_EQ(sound.volume, 0);
  // The source keeps playing at volume 0 while the tyre grips. Skidding is heard by raising the
  // volume, so silence must be checked by volume and not by isPlaying.
  EXPECT_TRUE(sound.isPlaying());
  // Full throttle from rest spins the rear tyre.
  float loudest = 0;
  for (int i = 0; i < 15; ++i) {
    bike.motorInput = 1;
    Steps(1);
    // Takes the peak, as the tyre may spin for just a few of these steps.
    loudest = std::max(loudest, sound.volume);
  }
  EXPECT_GT(loudest, 0.5f);
  EXPECT_EQ(sound.clip.name(), "skid_kerb");
  bike.motorInput = 0;
  StepSeconds(2);
  EXPECT_LT(sound.volume, 0.1f);
}

TEST_F(WheelsTest, WithoutDetectionAndZeroLimitsTheVolumeIsTheSumOfTheSlips) {
  MakeTwoMaterialRoad(true);
  auto& bike = DrivingBike();
  bike.node().SetPosition({0, 0.05f, -15});
  Wheels& rear = RearWheels(bike);
  rear.useSurfaceDetection = false;
  for (int i = 0; i < 10; ++i) {
    bike.motorInput = 1;
    Steps(1);
    // The contact is read right after the step that set the volume, so both describe the same
    // slip. Signs are dropped before adding: -0.1 sideways and 0.3 forward give 0.4, while 0.9 and
    // 0.4 are capped at 1.
    engine::GroundContact hit;
    bike.RearWC->ReadGround(hit);
    EXPECT_NEAR(rear.skidAudioSource->volume, std::min(1.0f, std::abs(hit.sidewaysSlip) + std::abs(hit.forwardSlip)),
                1e-5f);
  }
}

TEST_F(WheelsTest, AHardBrakingCarWheelSkidsInSoundEvenWithoutSlip) {
  MakeTwoMaterialRoad(true);
  auto& car = Car("Cars/Coupe", {0, 0.05f, -18});
  UseTestGrounds();
  // The car must be rolling when the brake comes on. If it does not get to 15 mph, the test stops
  // here instead of judging a standing car.
  ASSERT_TRUE(AccelerateTo(car, 15));
  car.motorInput = 0;
  car.brakeInput = 1;  // the rear pair brakes at 20000
  Steps(2);
  auto* rear = car.RL_WheelCollider->GetComponent<Wheels>();
  auto* front = car.FL_WheelCollider->GetComponent<Wheels>();
  EXPECT_GE(rear->skidAudioSource->volume, 0.5f);
  // The front pair under the same brake input stays quiet, so the rear volume comes from its
  // harder braking and not from the input itself.
  EXPECT_LT(front->skidAudioSource->volume, 0.1f);
}

// The shell's sound effects switched off silence every sound a vehicle makes: the bike's
// engine, its nitro and its spinning tyre, a car's engine and its braking tyres.
TEST_F(WheelsTest, WithSoundEffectsOffNoVehicleIsHeard) {
  MakeTwoMaterialRoad(true);
  UseTestGrounds();
  // Switched off before the vehicles are spawned, so they start up with the setting already in
  // force.
  moltarra::MainManager::Instance()->bSound = false;
  auto& bike = DrivingBike();
  bike.node().SetPosition({0, 0.05f, -15});
  auto& car = Car("Cars/Coupe", {8, 0.05f, -18});
  // Called again now that both vehicles and their wheels are in the scene.
  UseTestGrounds();
  StepSeconds(1.5);
  std::map<std::string, float> loudest;
  // A missing source is reported by name, and the assertion leaves just this lambda, so the loop
  // goes on with the other sounds. Keeping the loudest value catches a sound that comes up for a
  // single step.
  auto listen = [&loudest](const char* name, const engine::Ref<engine::AudioSource>& source) {
    ASSERT_TRUE(source) << name;
    loudest[name] = std::max(loudest[name], source->volume);
  };
  for (int i = 0; i < 60; ++i) {
    bike.motorInput = 1;
    bike.usingNitro = true;
    // 40 steps of throttle and then 20 of braking, so that both the car's engine and its braking
    // tyres get their chance to sound.
    car.motorInput = i < 40 ? 1.0f : 0.0f;
    car.brakeInput = i < 40 ? 0.0f : 1.0f;
    Steps(1);
    listen("bike engine", bike.engineAudioSource);
    listen("bike nitro", bike.nitroAudioSource);
    listen("bike rear skid", RearWheels(bike).skidAudioSource);
    listen("car engine", car.engineAudioSource);
    listen("car rear skid", car.RL_WheelCollider->GetComponent<Wheels>()->skidAudioSource);
  }
  for (const auto& [name, volume] : loudest) EXPECT_EQ(volume, 0) << name;
  EXPECT_TRUE(bike.nitroAudioSource->isPlaying()) << "the nitro is used, only not heard";
}

// With neither a sound card nor a capture, as in headless races.
class UnheardWheelsTest : public WheelsTest {
 protected:
  // The base set-up asks this virtual method, so overriding it is enough to leave the capture out.
  bool Heard() const override { return false; }
};

TEST_F(UnheardWheelsTest, NobodyListeningTheWheelLooksForNoGroundAndSoundsNoSkid) {
  MakeTwoMaterialRoad(true);
  auto& bike = DrivingBike();
  bike.node().SetPosition({0, 0.05f, -15});
  UseTestGrounds();
  StepSeconds(1.5);
  Wheels& rear = RearWheels(bike);
  // The same 15 steps of full throttle that make the tyre loud when there is a listener, so the
  // silence below is not for want of a skid.
  for (int i = 0; i < 15; ++i) {
    bike.motorInput = 1;
    Steps(1);
  }
  EXPECT_EQ(rear.currentGround(), nullptr);
  EXPECT_EQ(rear.skidAudioSource->volume, 0);
}

}  // namespace
