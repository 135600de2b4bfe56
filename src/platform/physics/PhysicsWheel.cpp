#include "platform/physics/PhysicsWheel.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Numbers.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RayHit.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/ShapeFrame.h"

namespace engine {

MOLTARRA_COMPONENT(PhysicsWheel);

namespace {
constexpr float kSlipSpeed = 1.0f;  // slower ground speeds measure slip against this
constexpr float kMaxSpinSpeed = 1000.0f;
constexpr float kMinSpinInertia = 0.01f;

// Kept results are used again only for the very same inputs, signs of zero included.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Bullet calls the wheel once per step, after the bodies have moved.
class PhysicsWheel::Action final : public btActionInterface {
 public:
  explicit Action(PhysicsWheel& wheel) : wheel_(wheel) {}
  void updateAction(btCollisionWorld*, btScalar dt) override { wheel_.Step(dt); }
  void debugDraw(btIDebugDraw*) override {}

 private:
  PhysicsWheel& wheel_;
};

PhysicsWheel::PhysicsWheel() : action_(std::make_unique<Action>(*this)) {}

PhysicsWheel::~PhysicsWheel() {
  if (!registered_ || !Engine::HasCurrent()) return;
  if (PhysicsWorld* world = Engine::Current().FindSystem<PhysicsWorld>()) world->Remove(*this);
}

void PhysicsWheel::Describe(Fields& fields) {
  fields.Add("radius", &PhysicsWheel::radius)
      .Add("suspensionDistance", &PhysicsWheel::suspensionDistance)
      .Add("spring", &PhysicsWheel::spring)
      .Add("damper", &PhysicsWheel::damper)
      .Add("targetPosition", &PhysicsWheel::targetPosition)
      .Add("mass", &PhysicsWheel::mass)
      .Add("forwardFriction", &PhysicsWheel::forwardFriction)
      .Add("sidewaysFriction", &PhysicsWheel::sidewaysFriction);
}

void PhysicsWheel::OnEnable() {
  travel_ = std::max(suspensionDistance, 0.0f);
  world_ = &PhysicsWorld::Current();
  world_->Add(*this);
}

void PhysicsWheel::OnDisable() {
  if (Engine::HasCurrent()) {
    if (PhysicsWorld* world = Engine::Current().FindSystem<PhysicsWorld>()) world->Remove(*this);
  }
  grounded_ = false;
  hit_ = {};
  push_ = {};
}

btActionInterface* PhysicsWheel::action() const { return action_.get(); }

float PhysicsWheel::rpm() const { return spinSpeed_ * 60.0f / math::kTwoPi; }

bool PhysicsWheel::ReadGround(GroundContact& hit) const {
  hit = grounded_ ? hit_ : GroundContact{};
  return grounded_;
}

glm::vec3 PhysicsWheel::hubPosition() const { return node().position() - node().up() * travel_; }

void PhysicsWheel::ReadWorldPose(glm::vec3& position, glm::quat& rotation) const {
  position = hubPosition();
  rotation = node().rotation() * math::AngleAxis(steerAngle, math::kUp) * glm::angleAxis(spinAngle_, math::kRight);
}

float PhysicsWheel::SpinInertia() const { return std::max(0.5f * mass * radius * radius, kMinSpinInertia); }

float PhysicsWheel::WheelShare() const { return static_cast<float>(std::max(body_->wheelCount_, 1)); }

// ---- the step ------------------------------------------------------------------------------

void PhysicsWheel::Step(float dt) {
  if (!body_ || !world_ || !body_->inWorld_) return;
  Frame frame = CurrentFrame();
  uint32_t mask = world_->collisionMatrix().MaskOf(body_->collisionLayer());
  float reach = std::max(suspensionDistance, 0.0f) + std::max(radius, 0.0f);
  RayHit ground;
  if (world_->CastRay(frame.attach, -frame.up, reach, mask, body_, ground)) {
    TouchGround(frame, ground, dt);
  } else {
    Lift(dt);
  }
}

PhysicsWheel::Frame PhysicsWheel::CurrentFrame() {
  // The body has moved in this step but its node not yet: place the wheel from the body.
  const ShapeFrame& local = PlaceOnBody();
  btTransform bodyPlace = body_->NodeTransform();
  glm::quat bodyRotation = bullet::ToGlm(bodyPlace.getRotation());
  glm::quat wheelRotation = bodyRotation * local.rotation;
  glm::quat steered = wheelRotation * SteerTurn();
  return {bullet::ToGlm(bodyPlace.getOrigin()) + bodyRotation * local.position, wheelRotation * math::kUp,
          steered * math::kForward, steered * math::kRight};
}

const ShapeFrame& PhysicsWheel::PlaceOnBody() {
  const Node* bodyNode = &body_->node();
  uint64_t version = ShapeFrame::NewestLocalPose(node(), bodyNode);
  glm::vec3 bodyScale = bodyNode->worldScale();
  Placement& held = placement_;
  if (held.body != body_ || held.version != version || !SameBits(held.bodyScale, bodyScale)) {
    held = {ShapeFrame::Relative(node(), bodyNode), body_, version, bodyScale};
  }
  return held.frame;
}

const glm::quat& PhysicsWheel::SteerTurn() {
  if (!SameBits(steerAngle, steerTurnAngle_)) {
    steerTurnAngle_ = steerAngle;
    steerTurn_ = math::AngleAxis(steerAngle, math::kUp);
  }
  return steerTurn_;
}

void PhysicsWheel::Lift(float dt) {
  grounded_ = false;
  hit_ = {};
  push_ = {};
  travel_ = std::max(suspensionDistance, 0.0f);
  float inertia = SpinInertia();
  Drive(dt, inertia);
  Brake(dt, inertia);
  Turn(dt);
}

void PhysicsWheel::TouchGround(const Frame& frame, const RayHit& ground, float dt) {
  float reachable = std::max(suspensionDistance, 0.0f);
  travel_ = std::clamp(ground.distance - radius, 0.0f, reachable);
  grounded_ = true;
  const glm::vec3& normal = ground.normal;
  glm::vec3 groundVelocity = ground.rigidBody ? ground.rigidBody->VelocityAt(ground.point) : glm::vec3(0.0f);
  glm::vec3 slide = body_->VelocityAt(ground.point) - groundVelocity;
  float load = SuspensionForce(frame, slide, normal, reachable - travel_);

  glm::vec3 forward = math::Normalized(math::ProjectOnPlane(frame.forward, normal));
  glm::vec3 sideways = math::Normalized(math::ProjectOnPlane(frame.right, normal));
  float rolling = glm::dot(slide, forward);
  float drifting = glm::dot(slide, sideways);
  // The slips are the tyre's sliding on the ground as the step begins.
  float along = std::max(std::abs(rolling), kSlipSpeed);
  hit_ = {ground.point,
          normal,
          forward,
          sideways,
          ground.collider,
          load,
          (spinSpeed_ * radius - rolling) / along,
          std::atan2(drifting, along)};
  float inertia = SpinInertia();
  Drive(dt, inertia);
  float demandedSlip = (spinSpeed_ * radius - rolling) / along;  // were the tyre not to grip

  // Near standstill the tyre holds with its peak grip; faster, the curve sets it.
  float moving = std::min(std::hypot(rolling, drifting) / kSlipSpeed, 1.0f);
  auto grip = [moving](const GripCurve& curve, float slip) {
    float still = curve.peakGrip * curve.stiffness;
    return std::max(still + (curve.Evaluate(slip) - still) * moving, 0.0f);
  };
  float forwardLimit = grip(forwardFriction, demandedSlip) * load * dt;
  float sideLimit = grip(sidewaysFriction, hit_.sidewaysSlip) * load * dt;
  float forwardDenominator = ImpulseDenominator(ground, forward);
  float sideGrip = std::clamp(-drifting / ImpulseDenominator(ground, sideways), -sideLimit, sideLimit);
  Rolling roll = SolveRolling(rolling, forwardLimit, forwardDenominator, dt, inertia);
  // Grip used along the tyre is not there across it (a friction ellipse).
  float ellipse =
      std::hypot(forwardLimit > 0 ? roll.impulse / forwardLimit : 0, sideLimit > 0 ? sideGrip / sideLimit : 0);
  if (ellipse > 1) {
    sideGrip /= ellipse;
    roll = SolveRolling(rolling, forwardLimit / ellipse, forwardDenominator, dt, inertia);
  }
  spinSpeed_ = std::clamp(roll.spin, -kMaxSpinSpeed, kMaxSpinSpeed);
  Turn(dt);
  Plan(normal * (load * dt) + forward * roll.impulse + sideways * sideGrip, ground);
}

// The tyre's grip (up to `limit`) and the brake (up to its torque) act together on
// the spin and the body, a few rounds each, until the tyre rolls without slipping or
// one of them gives.
PhysicsWheel::Rolling PhysicsWheel::SolveRolling(float rolling, float limit, float denominator, float dt,
                                                 float inertia) const {
  constexpr int kRounds = 6;
  float brakeLimit = std::max(brakeTorque, 0.0f) * dt;
  float spinResponse = radius * radius / inertia;
  float spin = spinSpeed_;
  float tyre = 0;
  float brake = 0;
  for (int round = 0; round < kRounds; ++round) {
    float held = std::clamp(brake - spin * inertia, -brakeLimit, brakeLimit);
    float braked = spin + (held - brake) / inertia;
    float slip = braked * radius - (rolling + tyre * denominator);
    float pushed = std::clamp(tyre + slip / (spinResponse + denominator), -limit, limit);
    float rolled = braked - (pushed - tyre) * radius / inertia;
    // A round that changes nothing leaves every later round the same.
    bool settled = held == brake && pushed == tyre && rolled == spin;
    spin = rolled;
    brake = held;
    tyre = pushed;
    if (settled) break;
  }
  return {tyre, spin};
}

// The spring holds the carried weight at the target position; below it the carried
// weight fades out so that a wheel that only just touches pushes nothing. The damper
// works on how fast the hub comes towards the ground along the wheel's axis: the slide
// across the ground's normal, stretched by the axis' slant to it. Running along the
// ground does not move the suspension, however the body is pitched.
float PhysicsWheel::SuspensionForce(const Frame& frame, const glm::vec3& slide, const glm::vec3& normal,
                                    float compression) const {
  float reachable = std::max(suspensionDistance, 0.0f);
  float target = std::clamp(targetPosition, 0.0f, 1.0f) * reachable;
  float carried = body_->mass() / WheelShare() * std::max(0.0f, glm::dot(frame.up, -world_->gravity()));
  float carriedShare = target > 0 ? std::min(compression / target, 1.0f) : 1.0f;
  float compressionSpeed = -glm::dot(slide, normal) / std::max(glm::dot(frame.up, normal), 0.1f);
  float force = carried * carriedShare + spring * (compression - target) + damper * compressionSpeed;
  return std::max(force, 0.0f);
}

// 1 / the effective mass met along a direction at the contact, times the number of
// wheels that share the body.
float PhysicsWheel::ImpulseDenominator(const RayHit& ground, const glm::vec3& direction) const {
  btVector3 at = bullet::ToBt(ground.point);
  btVector3 along = bullet::ToBt(direction);
  float denominator = body_->bullet().computeImpulseDenominator(at, along);
  if (ground.rigidBody && !ground.rigidBody->isKinematic()) {
    denominator += ground.rigidBody->bullet().computeImpulseDenominator(at, along);
  }
  return std::max(denominator, 1e-6f) * WheelShare();
}

void PhysicsWheel::Plan(const glm::vec3& impulse, const RayHit& ground) {
  if (body_->isKinematic()) return;
  bool pushesBack = ground.rigidBody && !ground.rigidBody->isKinematic();
  push_ = {impulse, ground.point, pushesBack ? ground.rigidBody : nullptr, true};
}

void PhysicsWheel::ApplyPendingPush() {
  if (!push_.due) return;
  push_.due = false;
  if (!body_ || !body_->inWorld_ || body_->isKinematic()) return;
  body_->bullet().applyImpulse(bullet::ToBt(push_.impulse), bullet::ToBt(push_.point - body_->worldCenterOfMass()));
  if (RigidBody* ground = push_.ground.Get(); ground && ground->inWorld_ && !ground->isKinematic()) {
    ground->bullet().applyImpulse(bullet::ToBt(-push_.impulse),
                                  bullet::ToBt(push_.point - ground->worldCenterOfMass()));
    ground->bullet().activate();
  }
}

void PhysicsWheel::Brake(float dt, float inertia) {
  float slowing = std::max(brakeTorque, 0.0f) / inertia * dt;
  spinSpeed_ = std::abs(spinSpeed_) <= slowing ? 0.0f : spinSpeed_ - std::copysign(slowing, spinSpeed_);
  spinSpeed_ = std::clamp(spinSpeed_, -kMaxSpinSpeed, kMaxSpinSpeed);
}

void PhysicsWheel::Drive(float dt, float inertia) { spinSpeed_ += motorTorque / inertia * dt; }

void PhysicsWheel::Turn(float dt) { spinAngle_ = std::fmod(spinAngle_ + spinSpeed_ * dt, math::kTwoPi); }

}  // namespace engine
