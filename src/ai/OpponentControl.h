#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/physics/RayNeighbourhood.h"

namespace engine {
class RigidBody;
}

namespace moltarra {

class Car_Controller;
class Motorbike_Controller;
class Statistics;

// The computer's driver of a racer: follows the target node that the progress tracker
// keeps ahead on the route, aiming at a point that wanders from side to side around it,
// slows for bends and spins, feels its way with nine rays to steer round or brake for
// obstacles, and has the race manager put it back on the track when it has been stuck
// for 10 seconds. It writes only throttle, brake and steering into the vehicle.
class OpponentControl : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  float accelerationSensitivity = 1;  // throttle per mph of speed deficit
  float brakeSensitivity = 1;         // brake per mph of speed excess
  float steerSensitivity = 0.01f;     // steering per degree of bearing to the aim point
  float avoidanceSensitivity = 0.1f;  // strongest correction from the side rays
  float maxWanderDistance = 10;       // metres the aim point may stray from the route
  float wanderRate = 0.1f;
  float cautionSpeed = 0.3f;  // share of top speed kept at full caution
  float cautionAmount = 30;   // degrees of caution per radian per second of spin
  bool randomMaxWanderDistance = false;
  bool randomWanderRate = false;
  float forward_rayDistance = 8;
  float wideAngle_rayDistance = 8;
  float shortAngle_rayDistance = 10;
  float sideways_rayDistance = 4;
  float rayHeight = 0.5f;

  // Seconds at 5 mph or less after which a stuck racer is put back on the track, and
  // seconds without reaching a new path node that count as stuck too.
  static constexpr float kStuckSeconds = 10;
  static constexpr float kNoProgressSeconds = 20;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnFixedStep() override;

  void FeedInput(float motor, float brake, float steer);
  void NavigateBike();
  void NavigateCar();
  void Sensors();
  void CheckIfStuck();

  // The driver's working state, as the last step left it.
  bool shouldBrake() const { return shouldBrake_; }
  float avoidanceSteer() const { return avoidanceSteer_; }
  float stuckTimer() const { return stuckTimer_; }
  float randomValue() const { return randomValue_; }
  float requiredSpeed() const { return requiredSpeed_; }
  float aproachingAngle() const { return aproachingAngle_; }
  float cautionRequired() const { return cautionRequired_; }
  float targetAngle() const { return targetAngle_; }
  float newSteer() const { return newSteer_; }
  const glm::vec3& offsetTargetPos() const { return offsetTargetPos_; }

 private:
  // The route-following step, alike for both kinds of vehicle.
  template <class Controller>
  void Navigate(const Controller& controller);
  template <class Controller>
  void Feed(Controller& controller, float motor, float brake, float steer) const;
  // What the ray at `angle` degrees right of forward meets first.
  struct Sighting {
    enum class Kind { Nothing, Obstacle, Ignored } kind = Kind::Nothing;
    float distance = 0;
  };
  // What the feeler of that number (as gathered last) meets first.
  Sighting Probe(size_t feeler) const;
  Statistics* stats();
  engine::RigidBody* body();
  void ReadRayLayers();

  engine::Ref<Car_Controller> car_controller;
  engine::Ref<Motorbike_Controller> bike_controller;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Statistics> stats_;
  engine::Ref<engine::RigidBody> body_;
  bool shouldBrake_ = false;
  float cautionAngle_ = 45;
  float stuckTimer_ = 0;
  float newSteer_ = 0;
  float avoidanceSteer_ = 0;
  float randomValue_ = 0;
  float requiredSpeed_ = 0;
  float aproachingAngle_ = 0;
  float spinningAngle_ = 0;
  float cautionRequired_ = 0;
  float throttleSensitvity_ = 0;
  float throttle_ = 0;
  float targetAngle_ = 0;
  glm::vec3 offsetTargetPos_{0.0f};
  glm::vec3 steerVector_{0.0f};
  float noProgressTimer_ = 0;
  int lastNodeNumber_ = -1;
  uint32_t rayLayers_ = 0;
  int ignoredLayer_ = -1;
  bool rayLayersRead_ = false;
  engine::RayNeighbourhood feelers_;  // what the sensor rays may meet this frame
};

}  // namespace moltarra
