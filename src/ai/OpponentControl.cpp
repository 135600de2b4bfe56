#include "ai/OpponentControl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/math/Numbers.h"
#include "platform/math/Rotation.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/time/Random.h"
#include "platform/time/Time.h"
#include "race/RaceManager.h"
#include "track/Statistics.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"
#include "vehicles/VehicleDrive.h"

namespace moltarra {

MOLTARRA_COMPONENT(OpponentControl);

namespace {

using vehicle::kMphPerMetrePerSecond;
constexpr float kStuckMph = 5;
constexpr float kDegreesPerRadian = 57.29578f;

// The side rays in the order they are read: angle, goal of the correction (in shares of
// avoidanceSensitivity) and which lengths give the ray's reach and its divisor.
enum class Reach { Wide, Short, Sideways };
struct SideRay {
  float angle;
  float goal;
  Reach reach;
};
constexpr SideRay kSideRays[] = {
    {30, -1, Reach::Wide},    {-30, 1, Reach::Wide},    {15, -0.5f, Reach::Short}, {-15, 0.5f, Reach::Short},
    {7, -0.5f, Reach::Short}, {-7, 0.5f, Reach::Short}, {90, -1, Reach::Sideways}, {-90, 1, Reach::Sideways},
};

// The turn of each feeler from straight ahead, as engine::math::AngleAxis builds it.
struct FeelerTurn {
  float cosHalf;
  float sinHalf;
};

FeelerTurn TurnOf(float degrees) {
  float half = degrees * engine::math::kDeg2Rad * 0.5f;
  return {std::cos(half), std::sin(half)};
}

// Straight ahead first, then the side rays in their order.
const std::array<FeelerTurn, 1 + std::size(kSideRays)>& FeelerTurns() {
  static const auto turns = [] {
    std::array<FeelerTurn, 1 + std::size(kSideRays)> all{};
    all[0] = TurnOf(0);
    for (size_t i = 0; i < std::size(kSideRays); ++i) all[i + 1] = TurnOf(kSideRays[i].angle);
    return all;
  }();
  return turns;
}

}  // namespace

void OpponentControl::Describe(engine::Fields& f) {
  f.Add("accelerationSensitivity", &OpponentControl::accelerationSensitivity)
      .Add("brakeSensitivity", &OpponentControl::brakeSensitivity)
      .Add("steerSensitivity", &OpponentControl::steerSensitivity)
      .Add("avoidanceSensitivity", &OpponentControl::avoidanceSensitivity)
      .Add("maxWanderDistance", &OpponentControl::maxWanderDistance)
      .Add("wanderRate", &OpponentControl::wanderRate)
      .Add("cautionSpeed", &OpponentControl::cautionSpeed)
      .Add("cautionAmount", &OpponentControl::cautionAmount)
      .Add("randomMaxWanderDistance", &OpponentControl::randomMaxWanderDistance)
      .Add("randomWanderRate", &OpponentControl::randomWanderRate)
      .Add("forward_rayDistance", &OpponentControl::forward_rayDistance)
      .Add("wideAngle_rayDistance", &OpponentControl::wideAngle_rayDistance)
      .Add("shortAngle_rayDistance", &OpponentControl::shortAngle_rayDistance)
      .Add("sideways_rayDistance", &OpponentControl::sideways_rayDistance)
      .Add("rayHeight", &OpponentControl::rayHeight);
}

// ---- life of the component ---------------------------------------------------------

void OpponentControl::OnCreate() {
  car_controller = GetComponent<Car_Controller>();
  bike_controller = GetComponent<Motorbike_Controller>();
  randomValue_ = engine::Random::Current().Value() * 100;
}

void OpponentControl::OnStart() {
  if (randomMaxWanderDistance) maxWanderDistance = static_cast<float>(engine::Random::Current().Range(0, 20));
  if (randomWanderRate) wanderRate = engine::Random::Current().Range(0.01f, 0.2f);
}

void OpponentControl::OnFrame() {
  Sensors();
  CheckIfStuck();
}

// The companions are looked up again only while absent: a racer keeps them all race long.
Statistics* OpponentControl::stats() {
  if (!stats_) stats_ = GetComponent<Statistics>();
  return stats_.Get();
}

engine::RigidBody* OpponentControl::body() {
  if (!body_) body_ = GetComponent<engine::RigidBody>();
  return body_.Get();
}

void OpponentControl::OnFixedStep() {
  if (!RaceManager::Instance() || !stats()) return;
  NavigateCar();
  NavigateBike();
}

// ---- following the route -----------------------------------------------------------

void OpponentControl::NavigateBike() {
  if (Motorbike_Controller* bike = bike_controller.Get()) Navigate(*bike);
}

void OpponentControl::NavigateCar() {
  if (Car_Controller* car = car_controller.Get()) Navigate(*car);
}

template <class Controller>
void OpponentControl::Navigate(const Controller& controller) {
  Statistics* stats = this->stats();
  target = stats ? stats->target : engine::Ref<engine::SceneObject>();
  engine::SceneObject* aim = target.Get();
  if (!aim) return;
  const engine::Node& self = node();
  const engine::Node& goal = aim->node();
  float top = controller.topSpeed;
  float v = controller.currentSpeed;
  double now = engine::Time::Current().time();

  aproachingAngle_ = engine::math::AngleBetween(goal.forward(), self.forward());
  engine::RigidBody* body = this->body();
  spinningAngle_ = body ? glm::length(body->angularVelocity()) * cautionAmount : 0.0f;
  cautionRequired_ = engine::math::Saturate(std::max(spinningAngle_, aproachingAngle_) / cautionAngle_);
  requiredSpeed_ = engine::math::Lerp(top, top * cautionSpeed, cautionRequired_);

  float wander = 2 * engine::math::Perlin(static_cast<float>(now * wanderRate), randomValue_) - 1;
  offsetTargetPos_ = goal.position() + goal.right() * (wander * maxWanderDistance);

  throttleSensitvity_ = requiredSpeed_ < v ? brakeSensitivity : accelerationSensitivity;
  throttle_ = engine::math::Clamp((requiredSpeed_ - v) * throttleSensitvity_, -1.0f, 1.0f) *
              (1 + engine::math::Perlin(static_cast<float>(now), randomValue_));

  steerVector_ = self.ToLocalPoint(offsetTargetPos_);
  targetAngle_ = std::atan2(steerVector_.x, steerVector_.z) * kDegreesPerRadian;
  float steer = engine::math::Clamp(targetAngle_ * steerSensitivity, -1.0f, 1.0f) * engine::math::Sign(v);
  newSteer_ = steer;
  FeedInput(throttle_, throttle_, steer);
}

void OpponentControl::FeedInput(float motor, float brake, float steer) {
  if (Car_Controller* car = car_controller.Get()) Feed(*car, motor, brake, steer);
  if (Motorbike_Controller* bike = bike_controller.Get()) Feed(*bike, motor, brake, steer);
}

template <class Controller>
void OpponentControl::Feed(Controller& controller, float motor, float brake, float steer) const {
  if (shouldBrake_) {
    controller.motorInput = 0;
    controller.brakeInput = 1;
  } else {
    // A positive demand is throttle, a negative one brake.
    controller.motorInput = engine::math::Clamp(motor, 0.0f, 1.0f);
    controller.brakeInput = -engine::math::Clamp(brake, -1.0f, 0.0f);
  }
  // Backing away from an obstacle, the steering is mirrored.
  float s = avoidanceSteer_ + steer;
  controller.steerInput = engine::math::Clamp(controller.reversing ? -s : s, -1.0f, 1.0f);
}

// ---- feeling the way ---------------------------------------------------------------

OpponentControl::Sighting OpponentControl::Probe(size_t feeler) const {
  engine::RayHit hit;
  if (!feelers_.CastFanRay(feeler, hit)) return {};
  if (hit.object && hit.object->layer() == ignoredLayer_) return {Sighting::Kind::Ignored, hit.distance};
  return {Sighting::Kind::Obstacle, hit.distance};
}

// The layers the feelers look on. The layer table is the project's and stays as it is
// through a race, so it is read once rather than by name nine times a frame.
void OpponentControl::ReadRayLayers() {
  // The road and the ground beside it are what the vehicle rides on, not obstacles: a
  // rise ahead would otherwise stop the driver at the foot of every hill.
  rayLayers_ = engine::PhysicsWorld::DefaultRayLayers() & ~engine::Layers::Mask({"Track"});
  ignoredLayer_ = engine::Layers::Index("IgnoreCollision");
  rayLayersRead_ = true;
}

void OpponentControl::Sensors() {
  if (!rayLayersRead_) ReadRayLayers();
  avoidanceSteer_ = 0;
  const engine::Node& self = node();
  glm::vec3 origin = self.position() + glm::vec3(0, rayHeight, 0);
  glm::vec3 forward = self.forward();
  // Every feeler turns about the same axis by a fixed angle: the axis is made a unit once
  // and the half-angle's cosine and sine come from a table (AngleAxis's own figures).
  glm::vec3 up = self.up();
  float upLength = glm::length(up);
  glm::vec3 axis = up / upLength;
  bool turnable = upLength > 0.0f;
  auto feeler = [&](const FeelerTurn& turn, float length) {
    glm::quat q = turnable ? glm::quat(turn.cosHalf, axis * turn.sinHalf) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return engine::RayNeighbourhood::FanRay{q * forward, length};
  };
  // Straight ahead first, then the side rays in their order. What they may meet is looked up
  // once, in the box around the rays themselves (a fan ahead, not the cube around the bike).
  const auto& turns = FeelerTurns();
  std::array<engine::RayNeighbourhood::FanRay, 1 + std::size(kSideRays)> rays;
  rays[0] = feeler(turns[0], forward_rayDistance);
  for (size_t i = 0; i < std::size(kSideRays); ++i) {
    const SideRay& ray = kSideRays[i];
    rays[i + 1] = feeler(turns[i + 1], ray.reach == Reach::Wide    ? wideAngle_rayDistance
                                       : ray.reach == Reach::Short ? shortAngle_rayDistance
                                                                   : sideways_rayDistance);
  }
  feelers_.GatherFan(origin, rays.data(), rays.size(), rayLayers_, body());

  Sighting ahead = Probe(0);
  if (ahead.kind == Sighting::Kind::Obstacle) shouldBrake_ = true;
  if (ahead.kind == Sighting::Kind::Nothing) shouldBrake_ = false;
  for (size_t i = 0; i < std::size(kSideRays); ++i) {
    const SideRay& ray = kSideRays[i];
    // The 15 and 7 degree rays reach 10 m but are measured against the straight ray's 8 m.
    float divisor = ray.reach == Reach::Short ? forward_rayDistance : rays[i + 1].length;
    Sighting seen = Probe(i + 1);
    if (seen.kind != Sighting::Kind::Obstacle) continue;
    avoidanceSteer_ = engine::math::Lerp(avoidanceSteer_, ray.goal * avoidanceSensitivity, seen.distance / divisor);
  }
}

// ---- getting unstuck ---------------------------------------------------------------

void OpponentControl::CheckIfStuck() {
  RaceManager* race = RaceManager::Instance();
  if (!race) return;
  Statistics* stats = this->stats();
  float dt = engine::Time::Current().frameTime();
  engine::RigidBody* body = this->body();
  float mph = body ? body->speed() * kMphPerMetrePerSecond : 0.0f;
  bool stuck = false;
  if (!race->raceStarted || mph > kStuckMph) {
    stuckTimer_ = 0;
  } else {
    stuckTimer_ += dt;
    stuck = stuckTimer_ >= kStuckSeconds;
  }
  // Shuffling to and fro in front of a barrier never stays slow for long, yet gets the
  // racer nowhere: no new path node for long enough counts as stuck as well.
  int nodeNumber = stats ? stats->currentNodeNumber : 0;
  if (!race->raceStarted || nodeNumber != lastNodeNumber_) {
    noProgressTimer_ = 0;
    lastNodeNumber_ = nodeNumber;
  } else {
    noProgressTimer_ += dt;
    stuck = stuck || noProgressTimer_ >= kNoProgressSeconds;
  }
  if (!stuck) return;
  if (stats && stats->lastPassedNode)
    race->RespawnRacer(object(), *stats->lastPassedNode, RaceManager::kRespawnIgnoreCollisionSeconds);
  stuckTimer_ = 0;
  noProgressTimer_ = 0;
}

}  // namespace moltarra
