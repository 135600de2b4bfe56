#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/time/Time.h"
#include "support/EngineFixture.h"

namespace physics_test {

// Writes down every trigger and collision event its object receives.
class EventRecorder : public engine::Component {
 public:
  struct Entry {
    std::string ownCollider;    // name of the receiving collider's object
    std::string otherCollider;  // name of the other collider's object
  };
  std::vector<Entry> triggers;
  std::vector<engine::CollisionEvent> collisions;

  void OnTriggerEntered(const engine::TriggerEvent& event) override {
    triggers.push_back({event.collider->object().name(), event.otherObject().name()});
  }
  void OnCollisionEntered(const engine::CollisionEvent& event) override { collisions.push_back(event); }
};

class PhysicsTest : public testing_support::EngineTest {
 protected:
  // One fixed step per frame.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) engine().Tick(engine::Time::kFixedStepTime);
  }
};

}  // namespace physics_test
