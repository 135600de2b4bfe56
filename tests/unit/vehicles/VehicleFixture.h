#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "support/EngineFixture.h"
#include "support/VehicleWorld.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"

namespace testing_support {

// A flat ground with the shell running, and the shipped vehicles to put on it.
class VehicleTest : public EngineTest {
 protected:
  void SetUp() override {
    MakeGround(0, 2000);
    StartShellRunning();
  }

  // One frame is one physics step.
  void Steps(int count) { Frames(count, engine::Time::kFixedStepTime); }
  void StepSeconds(double seconds) { Seconds(seconds, engine::Time::kFixedStepTime); }

  moltarra::Motorbike_Controller& Bike(const std::string& path = "PlayerVehicles/Vexl", glm::vec3 at = {0, 0.05f, 0},
                                       float yaw = 0) {
    engine::SceneObject* copy = SpawnVehicle(path, at, yaw);
    EXPECT_NE(copy, nullptr) << path;
    Frames(1, engine::Time::kFixedStepTime);  // set-up before the first frame
    return *copy->GetComponent<moltarra::Motorbike_Controller>();
  }
  moltarra::Car_Controller& Car(const std::string& path, glm::vec3 at = {0, 0.05f, 0}) {
    engine::SceneObject* copy = SpawnVehicle(path, at);
    EXPECT_NE(copy, nullptr) << path;
    Frames(1, engine::Time::kFixedStepTime);
    return *copy->GetComponent<moltarra::Car_Controller>();
  }
  // A bike that is already driving (its launch second over), standing still.
  moltarra::Motorbike_Controller& DrivingBike(const std::string& path = "PlayerVehicles/Vexl") {
    auto& bike = Bike(path);
    bike.controllable = true;
    bike.bDriving = true;
    bike.bStarted = true;
    bike.motorInput = 0;  // the first step's launch throttle
    return bike;
  }

  static engine::RigidBody& Body(engine::Component& controller) {
    return *controller.GetComponent<engine::RigidBody>();
  }
  static float ForwardMph(engine::Component& controller) { return ForwardSpeed(controller.object()) * 2.237f; }
  // Runs until the bike's shown speed reaches mph, or the time is up.
  template <class Controller>
  bool AccelerateTo(Controller& vehicle, float mph, double limitSeconds = 20) {
    double end = engine().time().time() + limitSeconds;
    while (vehicle.currentSpeed < mph && engine().time().time() < end) {
      vehicle.motorInput = 1;
      Steps(1);
    }
    return vehicle.currentSpeed >= mph;
  }
};

}  // namespace testing_support
