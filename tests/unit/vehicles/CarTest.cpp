/*
 * Drives whole cars through the vehicle fixture: a test sets the inputs on the controller, lets
 * fixed steps run, then reads wheel torques, gear, speed or body roll. An input has no effect
 * until a step has passed, so every check follows at least one. Speeds are in miles per hour
 * except what ForwardSpeed returns, and the limits allow one mph above the nominal value.
 */
#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "platform/core/Node.h"
#include "race/RaceManager.h"
#include "track/Statistics.h"

namespace {

using moltarra::Car_Controller;
using testing_support::ForwardSpeed;

class CarTest : public testing_support::VehicleTest {
 protected:
  // Order is front left, front right, rear left, rear right; the expected lists in the cases rely
  // on it.
  static std::vector<float> BrakeTorques(const Car_Controller& car) {
    return {car.FL_WheelCollider->brakeTorque, car.FR_WheelCollider->brakeTorque, car.RL_WheelCollider->brakeTorque,
            car.RR_WheelCollider->brakeTorque};
  }
};

TEST_F(CarTest, BrakesWithTheDrivenPairAndHeldWithAllFour) {
  engine().SetWatched(true);  // the brake lights are only drawn
  struct Case {
    const char* path;
    Car_Controller::Propulsion propulsion;
    std::vector<float> braking;
  };
  for (const Case& c : {Case{"Cars/Coupe", Car_Controller::Propulsion::RWD, {0, 0, 20000, 20000}},
                        Case{"Cars/Hatch", Car_Controller::Propulsion::FWD, {20000, 20000, 0, 0}}}) {
    auto& car = Car(c.path, {0, 0.05f, 0});
    EXPECT_EQ(car._propulsion, c.propulsion);
    ASSERT_TRUE(AccelerateTo(car, 30)) << c.path;
    car.motorInput = 0;
    car.brakeInput = 1;
    Steps(1);
    EXPECT_EQ(BrakeTorques(car), c.braking) << c.path;
    EXPECT_TRUE(car.brakelightGroup->activeOwn());
    car.brakeInput = 0;
    Steps(1);
    EXPECT_EQ(BrakeTorques(car), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_FALSE(car.brakelightGroup->activeOwn());
    // Losing control holds the car with all four wheels although brakeInput is 0, unlike the
    // driver's brake, which uses the driven pair.
    car.controllable = false;
    Steps(1);
    EXPECT_EQ(BrakeTorques(car), (std::vector<float>{20000, 20000, 20000, 20000}));
    // The next case places its car at the same spot, so this one has to be gone first.
    engine::Destroy(&car.object());
    Steps(1);
  }
}

TEST_F(CarTest, DrivesAndReversesAtUpToTwentyFiveMph) {
  auto& car = Car("Cars/Hatch");
  ASSERT_TRUE(AccelerateTo(car, 60, 15));
  EXPECT_GE(car.currentGear, 3);
  car.motorInput = 0;
  car.brakeInput = 1;
  // The same brake input first stops the car from 60 mph and then backs it up, so the time has to
  // cover both.
  StepSeconds(20);
  EXPECT_TRUE(car.reversing);
  EXPECT_LT(ForwardSpeed(car.object()), -5);
  EXPECT_LE(car.currentSpeed, 26);
}

TEST_F(CarTest, AKnockedOutCarCrawlsAtTwentyFiveButKeepsItsGears) {
  engine::SceneObject* holder = engine::CreateObject("Race_Manager");
  auto* race = holder->AddComponent<moltarra::RaceManager>();
  auto& car = Car("Cars/Coupe");
  car.object().AddComponent<moltarra::Statistics>();
  race->StartRace();
  EXPECT_TRUE(car.controllable);
  ASSERT_TRUE(AccelerateTo(car, 50, 15));
  // Read before the knockout, while the car is still fast, to show that it had been above gear 2.
  int gear = car.currentGear;
  race->KnockoutRacer(car.object());
  EXPECT_EQ(car.topSpeed, 25);
  for (int i = 0; i < 100; ++i) {
    car.motorInput = 1;
    Steps(1);
  }
  EXPECT_LE(car.currentSpeed, 26);
  EXPECT_EQ(car.currentGear, 2);
  EXPECT_GE(gear, 3);  // the thresholds built at set-up still stand: 25 mph is gear 2
}

TEST_F(CarTest, AntiRollBarsKeepTheCarFlaterThanWithoutThem) {
  auto roll = [&](float antiRoll) {
    auto& car = Car("Cars/Coupe", {0, 0.05f, 0});
    car.antiRollAmount = antiRoll;
    AccelerateTo(car, 35, 10);
    float worst = 0;
    for (int i = 0; i < 100; ++i) {
      car.motorInput = 0.4f;
      car.steerInput = 1;
      Steps(1);
      float z = car.node().euler().z;
      // Euler angles read from 0 to 360, so a roll of 3 degrees to the other side reads 357;
      // min(357, 3) gives 3.
      worst = std::max(worst, std::min(z, 360 - z));
    }
    // Each run clears its car away so that the second starts from the same empty place and differs
    // only in the bar's strength.
    engine::Destroy(&car.object());
    Steps(1);
    return worst;
  };
  float without = roll(0);
  float with = roll(8000);
  EXPECT_LT(with, without);
}

}  // namespace
