/*
 * Rides a bike along the start of the test track using nothing but key events, with the race
 * started through the managers. In each frame after the start, KeyRider reads the bike's position
 * and speed, picks an aim point on the route and presses or releases arrow keys. The next frame
 * then carries these through Input to the bike. The loop records top speed and distance from the
 * route for the checks at the end.
 */
#include <gtest/gtest.h>

#include <SDL_events.h>

#include <cmath>
#include <vector>

#include <glm/gtx/string_cast.hpp>

#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/math/Rotation.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneFile.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"
#include "support/PhysicsTestVehicle.h"
#include "track/WaypointCircuit.h"
#include "vehicles/Motorbike_Controller.h"

namespace {

using moltarra::Motorbike_Controller;

// A person on the keyboard: throttle up the straights, ease off and brake before the
// bends, steer with the arrow keys towards the road a little way ahead.
class KeyRider {
 public:
  explicit KeyRider(moltarra::WaypointCircuit& route) : route_(route) {
    for (float u = 0; u < route.Length(); u += 0.5f) samples_.push_back(route.GetRoutePosition(u));
  }

  // Finds the nearest half-metre sample by a full scan, ignoring height, and turns its index into
  // metres: sample 40 is 20 m along. The factor must match the constructor's step, and the route
  // must have given at least one sample.
  float Progress(const glm::vec3& p) const {
    size_t best = 0;
    for (size_t i = 1; i < samples_.size(); ++i) {
      if (Flat(samples_[i] - p) < Flat(samples_[best] - p)) best = i;
    }
    return static_cast<float>(best) * 0.5f;
  }
  // Measured to the nearest sample, not the nearest point between samples, so it can read slightly
  // high but not low.
  float DistanceFromRoute(const glm::vec3& p) const { return Flat(route_.GetRoutePosition(Progress(p)) - p); }

  void Ride(const Motorbike_Controller& bike) {
    glm::vec3 p = bike.node().position();
    float u = Progress(p);
    float mph = bike.currentSpeed;
    // Looks further ahead the faster the bike goes: about 7 m at 17 mph and 10.4 m at 45 mph. A
    // fixed short distance would make it weave at speed.
    glm::vec3 aim = route_.GetRoutePosition(u + 5 + mph * 0.12f);
    glm::vec3 to = aim - p;
    float angle = engine::math::SignedAngle(bike.node().forward(), glm::normalize(glm::vec3(to.x, 0, to.z)), {0, 1, 0});
    // Within 3 degrees of the aim both steering keys are up, which keeps the rider from flicking
    // between them.
    Hold(engine::Key::RightArrow, angle > 3);
    Hold(engine::Key::LeftArrow, angle < -3);
    // For a bend the throttle is held below 15 mph and the brake above 23, and between them the
    // bike coasts. On a straight the limits are 43 and 51.
    float wanted = BendAhead(u, 30) ? 17.0f : 45.0f;
    Hold(engine::Key::UpArrow, mph < wanted - 2);
    Hold(engine::Key::DownArrow, mph > wanted + 6);
  }

 private:
  static float Flat(const glm::vec3& v) { return std::hypot(v.x, v.z); }
  bool BendAhead(float u, float within) const {
    glm::vec3 here = route_.GetRoutePoint(u).direction;
    for (float d = 0; d < within; d += 2) {
      glm::vec3 there = route_.GetRoutePoint(u + d).direction;
      if (engine::math::AngleBetween(here, there) > 25) return true;
    }
    return false;
  }
  // Sends an event only when the key's state changes, as a keyboard would without auto-repeat.
  void Hold(engine::Key key, bool down) {
    bool& held = held_[static_cast<int>(key)];
    if (held == down) return;
    held = down;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(engine::ScancodeFromKey(key));
    engine::Input::Current().HandleEvent(event);
  }

  moltarra::WaypointCircuit& route_;
  std::vector<glm::vec3> samples_;
  bool held_[engine::kKeyCount] = {};
};

class RideTest : public testing_support::EngineTest {};

TEST_F(RideTest, APersonOnTheKeysRidesTheFirstStraightAndBendOfTheTestTrack) {
  auto result = engine::SceneFile::LoadInto(engine::AssetPaths::Resolve("scenes/TestTrack.json"), scene());
  ASSERT_EQ(result.errors, 0);
  Frames(1);
  // The ground under the road, where the track has no collider of its own there.
  engine::RayHit below;
  if (!engine::PhysicsWorld::Current().Raycast({0, 5, 0}, {0, -1, 0}, 10, engine::PhysicsWorld::DefaultRayLayers(),
                                               below)) {
    testing_support::MakeGround(0, 2000);
  }
  auto& race = *moltarra::RaceManager::Instance();
  race.playerCar = engine::Resources::LoadTemplate("PlayerVehicles/Vexl");
  // Keeps rivals off the road and out of the search for the bike below.
  race.totalRacers = 1;
  moltarra::MainManager::Instance()->bRunning = true;
  race.StartGame();
  Frames(1);
  auto* bike = engine::FindComponent<Motorbike_Controller>();
  ASSERT_NE(bike, nullptr);
  KeyRider rider(*engine::FindComponent<moltarra::WaypointCircuit>());
  float fastest = 0, furthestOff = 0, maxX = -1e9f;
  bool pastTheBend = false;
  // At most 1800 frames, which is 30 seconds at 60 frames a second, including the wait before the
  // start.
  for (int frame = 0; frame < 60 * 30 && !pastTheBend; ++frame) {
    if (race.raceStarted) rider.Ride(*bike);
    Frames(1);
    glm::vec3 p = bike->node().position();
    fastest = std::max(fastest, bike->currentSpeed);
    if (race.raceStarted && p.z > 0) furthestOff = std::max(furthestOff, rider.DistanceFromRoute(p));
    maxX = std::max(maxX, p.x);
    pastTheBend = p.x > 30 && p.z > 90;
  }
  EXPECT_TRUE(race.raceStarted);
  EXPECT_GT(fastest, 35);  // it picked up speed down the straight
  EXPECT_TRUE(pastTheBend) << "reached x " << maxX << " at " << glm::to_string(bike->node().position());
  EXPECT_LT(furthestOff, 4.5f);  // the road is 9 m wide
  // A slight lean to one side can read as 359.5 degrees, which the minimum turns into 0.5.
  float roll = bike->node().euler().z;
  EXPECT_LT(std::min(roll, 360 - roll), 1);
}

}  // namespace
