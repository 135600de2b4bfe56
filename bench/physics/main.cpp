// The cost of one fixed physics step: 8 wheeled vehicles (four cars, four bikes)
// driving on a 20,000-triangle ground. Prints its figures; never fails.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/time/Time.h"
#include "support/PhysicsTestVehicle.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::TestVehicle;

// Throttle and steering that keep a vehicle weaving round a circle near its start.
class Weaver : public engine::Component {
 public:
  // main sets the vehicle, steer and phase after adding the component and before the first tick,
  // because OnFixedStep drives the vehicle without checking it.
  TestVehicle vehicle;
  float steer = 8;
  float phase = 0;
  int step = 0;
  void OnFixedStep() override {
    // The phase shifts each vehicle's clock by whole seconds, so the eight do not swing their
    // steering together.
    float t = static_cast<float>(step++) * engine::Time::kFixedStepTime + phase;
    float speed = vehicle.forwardSpeed();
    // Torque grows with the distance from speed 8 and reaches its limit when 5 off: speed 3 gives
    // 300, speed 9 gives -60, which slows the vehicle.
    vehicle.SetMotorTorque(std::clamp((8 - speed) * 60, -300.0f, 300.0f));
    // The angle swings by 2 either side of steer, so a car set to 10 moves between 8 and 12.
    vehicle.SetSteerAngle(steer + 2 * std::sin(t * 0.8f));
  }
};

struct Figures {
  double mean = 0;
  double median = 0;
  double worst = 0;
};

// Takes the samples by value because it sorts them for the median and worst. The list must not be
// empty.
Figures Summarise(std::vector<double> ms) {
  Figures f;
  for (double m : ms) f.mean += m;
  f.mean /= static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  f.median = ms[ms.size() / 2];
  f.worst = ms.back();
  return f;
}

// Times each call of step separately rather than the whole loop, since a median and a worst case
// need single samples.
template <class Step>
Figures Time(int steps, Step step) {
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    auto start = Clock::now();
    step();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Summarise(std::move(ms));
}

}  // namespace

int main() {
  engine::Engine engine(1);
  engine::SceneObject* ground = testing_support::MakeMeshGround(100, 400, 1.0f);
  size_t triangles = ground->GetComponent<engine::MeshCollider>()->triangleCount();
  std::vector<TestVehicle> vehicles;
  for (int i = 0; i < 8; ++i) {
    // Two rows of four, with cars and bikes alternating along each: vehicle 5 is a bike at x -30,
    // z 40. They start above the ground and drop onto it during the untimed ticks.
    glm::vec3 start{-90.0f + 60.0f * static_cast<float>(i % 4), 2.5f, i < 4 ? -40.0f : 40.0f};
    bool bike = i % 2 == 1;
    TestVehicle v = bike ? testing_support::MakeTestBike(start) : testing_support::MakeTestCar(start);
    auto* weaver = v.root->AddComponent<Weaver>();
    weaver->vehicle = v;
    weaver->steer = bike ? 5.0f : 10.0f;
    weaver->phase = static_cast<float>(i);
    vehicles.push_back(v);
  }
  const float dt = engine::Time::kFixedStepTime;
  for (int i = 0; i < 200; ++i) engine.Tick(dt);  // settle and get going

  const int steps = 3000;
  // Each tick is given exactly one fixed step of time, so a timed frame stands for one physics
  // step with its drivers.
  Figures frame = Time(steps, [&] { engine.Tick(dt); });
  engine::PhysicsWorld& world = engine::PhysicsWorld::Current();
  // Calls the world directly, without the engine's tick, so the Weavers' work stays out of this
  // figure.
  Figures physics = Time(steps, [&] { world.AfterFixedStep(dt); });

  // Nine feeler rays per vehicle, as opponents cast every frame.
  Figures rays = Time(500, [&] {
    engine::RayHit hit;
    for (const TestVehicle& v : vehicles) {
      glm::vec3 from = v.root->node().position() + glm::vec3(0, 0.5f, 0);
      for (int ray = -4; ray <= 4; ++ray) {
        // The nine rays fan out from -60 to 60 degrees about the vehicle's forward direction, 15
        // apart. The hit is not used; only the cost of the cast matters.
        glm::vec3 along = engine::math::AngleAxis(ray * 15.0f, engine::math::kUp) * v.root->node().forward();
        world.Raycast(from, along, 10, engine::PhysicsWorld::DefaultRayLayers(), hit);
      }
    }
  });

  // Read after all the timed steps as a check on the figures: few wheels on the ground would mean
  // that the vehicles were no longer driving. The 24 printed beside it is four cars of four wheels
  // plus four bikes of two, and must follow any change to that mix.
  int grounded = 0;
  for (const TestVehicle& v : vehicles) {
    for (const auto* wheel : v.wheels) grounded += wheel->isGrounded() ? 1 : 0;
  }
  std::printf("physics step: %zu vehicles (%d of %d wheels on the ground), %zu ground triangles\n", vehicles.size(),
              grounded, 24, triangles);
  std::printf("  whole fixed step (drivers + physics): mean %.4f ms, median %.4f ms, worst %.4f ms\n", frame.mean,
              frame.median, frame.worst);
  std::printf("  physics world step alone:            mean %.4f ms, median %.4f ms, worst %.4f ms\n", physics.mean,
              physics.median, physics.worst);
  std::printf("  72 feeler rays (9 per vehicle):      mean %.4f ms, median %.4f ms, worst %.4f ms\n", rays.mean,
              rays.median, rays.worst);
  std::printf("  goal: at most 0.5 ms per fixed step on one core\n");

  return 0;
}
