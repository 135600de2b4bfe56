#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "hud/RaceUI.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneFile.h"
#include "platform/ui/Text.h"
#include "race/PlayerData.h"
#include "race/RaceManager.h"
#include "race/SoundManager.h"
#include "support/EngineFixture.h"
#include "track/ProgressTracker.h"
#include "track/RankManager.h"
#include "track/Statistics.h"
#include "track/WaypointCircuit.h"

namespace testing_support {

// Every message the HUD's message label has shown, in order, looked at once a frame.
class ShownMessages : public engine::Component {
 public:
  std::vector<std::string> seen;
  void OnLateFrame() override {
    moltarra::RaceUI* hud = moltarra::RaceUI::Instance();
    if (!hud || !hud->raceInfo) return;
    const std::string& now = hud->raceInfo->text;
    if (!now.empty() && now != last_) seen.push_back(now);
    last_ = now;
  }
  bool Said(const std::string& message) const { return std::find(seen.begin(), seen.end(), message) != seen.end(); }

 private:
  std::string last_;
};

// The test track (a 60 by 160 loop, its start line at the origin, the grid single file
// behind it along -z) with stand-in racers that nothing drives (the scene TestTrackRig),
// loaded into the test's scene, with helpers to move racers along it the way a rider would.
class RaceTrackTest : public EngineTest {
 protected:
  void SetUp() override {
    moltarra::PlayerData::currency = 0;
    auto result = engine::SceneFile::LoadInto(engine::AssetPaths::Resolve("scenes/TestTrackRig.json"), scene());
    ASSERT_EQ(result.errors, 0);
    ASSERT_NE(moltarra::RaceManager::Instance(), nullptr);
    ASSERT_NE(moltarra::RaceUI::Instance(), nullptr);
    messages_ = engine::CreateObject("Message Watch")->AddComponent<ShownMessages>();
    Frames(1);  // the containers name their nodes
  }

  moltarra::RaceManager& race() { return *moltarra::RaceManager::Instance(); }
  moltarra::RankManager& ranking() { return *moltarra::RankManager::Instance(); }
  moltarra::RaceUI& hud() { return *moltarra::RaceUI::Instance(); }
  // What the HUD's countdown and message labels show now.
  const std::string& CountdownText() { return hud().countdown->text; }
  const std::string& RaceInfoText() { return hud().raceInfo->text; }
  const ShownMessages& messages() { return *messages_; }
  moltarra::SoundManager& sounds() { return *moltarra::SoundManager::Instance(); }
  moltarra::WaypointCircuit& route() { return *engine::FindComponent<moltarra::WaypointCircuit>(); }
  engine::SceneObject& Object(const std::string& path) {
    // Inactive objects too (the templates are kept under an inactive holder).
    auto slash = path.find('/');
    for (engine::SceneObject* root : scene().Roots()) {
      if (root->name() != path.substr(0, slash)) continue;
      engine::Node* node = slash == std::string::npos ? &root->node() : root->node().Find(path.substr(slash + 1));
      if (node) return node->object();
    }
    throw std::runtime_error("no object " + path);
  }

  std::vector<moltarra::Statistics*> Racers() { return engine::FindComponents<moltarra::Statistics>(); }
  moltarra::Statistics* Player() {
    for (auto* racer : Racers()) {
      if (racer->isPlayer()) return racer;
    }
    return nullptr;
  }
  int Slot(const moltarra::Statistics& racer) {
    // Grid slot k (1-based) lies at z = -5k.
    return static_cast<int>(std::lround(-racer.node().position().z / 5.0f));
  }

  // A point of the ride: straight along the line behind the start (u < 0), then the route.
  glm::vec3 RidePosition(float u) { return u < 0 ? glm::vec3(0, 0, u) : route().GetRoutePosition(u); }
  void PlaceAt(moltarra::Statistics& racer, float u) {
    glm::vec3 here = RidePosition(u);
    glm::vec3 ahead = RidePosition(u + 0.5f);
    racer.node().SetWorldPose(here, engine::math::LookRotation(ahead - here));
  }
  // Whether the stretch from u0 to u1 crosses the start and finish line (u = 0 mod lap).
  bool CrossesLine(float u0, float u1) {
    float lap = route().Length();
    return std::floor(u0 / lap) != std::floor(u1 / lap) && u1 > 0;
  }

  // Rides a racer from u0 to u1 at speed, one frame a step; the finish line's trigger is
  // handed to the racer where the ride crosses it.
  void Ride(moltarra::Statistics& racer, float u0, float u1, float speed) {
    float step = speed / 60.0f;
    float previous = u0;
    for (float u = u0; u < u1; u += step) {
      PlaceAt(racer, u);
      if (CrossesLine(previous, u)) racer.HandleTriggerEntered(Object("Track/FinishLine"));
      previous = u;
      Frames(1);
    }
  }

  void StartGameAndCountdown() {
    race().StartGame();
    Seconds(race().countdownDelay + race().countdownFrom + 1.2);
  }

 private:
  ShownMessages* messages_ = nullptr;
};

}  // namespace testing_support
