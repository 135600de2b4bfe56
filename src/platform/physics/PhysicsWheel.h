#pragma once
#include <cstdint>
#include <limits>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/physics/GripCurve.h"
#include "platform/physics/ShapeFrame.h"

class btActionInterface;

namespace engine {

class Collider;
class PhysicsWorld;
struct RayHit;
class RigidBody;

// Where a wheel touches the ground.
struct GroundContact {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};       // zero while the wheel is in the air
  glm::vec3 forwardDir{0.0f};   // the tyre's rolling direction along the ground
  glm::vec3 sidewaysDir{0.0f};  // the tyre's right along the ground
  Collider* collider = nullptr;
  float force = 0;  // the suspension's push, newtons
  // (tyre surface speed - ground speed) / ground speed (at least 1 m/s): positive
  // while the tyre spins ahead of the ground, negative while it skids under the brakes.
  float forwardSlip = 0;
  // The slip angle in radians: positive while the tyre slides towards its right.
  float sidewaysSlip = 0;
};

// A suspended wheel of a rigid body, on the body's object or a child of it. Every
// physics step it feels for the ground with a ray straight down its node's up axis:
// the hub hangs up to `suspensionDistance` below the node, the tyre `radius` below
// the hub. The wheel's spin is its own state: motor and brake torques change it and
// the tyre's grip couples it to the ground, so rpm is the real spin. The wheel works
// at the end of each step; its push on the body goes in at the start of the next one,
// before the body's contacts are solved, so all wheels of a body see the same motion
// and the body's velocity reads clean between steps.
class PhysicsWheel final : public Component {
 public:
  PhysicsWheel();
  ~PhysicsWheel() override;
  static void Describe(Fields& fields);

  // Designer values.
  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  float spring = 35000;         // newtons per metre away from the target position
  float damper = 4500;          // newtons per metre per second of suspension travel
  float targetPosition = 0.5f;  // 0 fully extended .. 1 fully compressed: where the carried weight rests
  float mass = 20;              // sets the wheel's spin inertia
  GripCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  GripCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

  // Driving, read every physics step.
  float motorTorque = 0;  // newton metres; positive drives forwards
  float brakeTorque = 0;  // newton metres against the spin, either way
  float steerAngle = 0;   // degrees about the wheel's up axis; positive turns right

  float rpm() const;
  bool isGrounded() const { return grounded_; }
  // The last step's ground contact; false (and an empty hit, normal zero) in the air.
  bool ReadGround(GroundContact& hit) const;
  // Where the visual wheel goes: the hub, turned by the steer angle and the spin.
  void ReadWorldPose(glm::vec3& position, glm::quat& rotation) const;
  // The position alone: the wheel's node hung down by the suspension's travel.
  glm::vec3 hubPosition() const;
  // How far the hub hangs below the wheel's node.
  float suspensionTravel() const { return travel_; }
  RigidBody* body() const { return body_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  class Action;
  struct Rolling {
    float impulse;  // the tyre's push along its rolling direction
    float spin;     // the wheel's spin after it
  };
  struct Frame {
    glm::vec3 attach;
    glm::vec3 up;
    glm::vec3 forward;
    glm::vec3 right;
  };

  btActionInterface* action() const;
  void Step(float dt);
  void ApplyPendingPush();
  Frame CurrentFrame();
  const ShapeFrame& PlaceOnBody();
  const glm::quat& SteerTurn();
  void Lift(float dt);
  void TouchGround(const Frame& frame, const RayHit& ground, float dt);
  Rolling SolveRolling(float rolling, float limit, float denominator, float dt, float inertia) const;
  float SuspensionForce(const Frame& frame, const glm::vec3& slide, const glm::vec3& normal, float compression) const;
  float ImpulseDenominator(const RayHit& ground, const glm::vec3& direction) const;
  void Plan(const glm::vec3& impulse, const RayHit& ground);
  void Drive(float dt, float inertia);
  void Brake(float dt, float inertia);
  void Turn(float dt);
  float SpinInertia() const;
  float WheelShare() const;

  PhysicsWorld* world_ = nullptr;
  RigidBody* body_ = nullptr;
  std::unique_ptr<Action> action_;
  bool registered_ = false;
  bool actionAdded_ = false;
  float spinSpeed_ = 0;  // radians per second
  float spinAngle_ = 0;  // radians
  float travel_ = 0;
  bool grounded_ = false;
  GroundContact hit_;
  // Where the wheel sits on its body, kept while no node between them moves.
  struct Placement {
    ShapeFrame frame;
    const RigidBody* body = nullptr;
    uint64_t version = 0;
    glm::vec3 bodyScale{0.0f};
  } placement_;
  float steerTurnAngle_ = std::numeric_limits<float>::quiet_NaN();
  glm::quat steerTurn_{1, 0, 0, 0};
  struct Push {
    glm::vec3 impulse{0.0f};
    glm::vec3 point{0.0f};
    Ref<RigidBody> ground;  // pushed back, when it is a dynamic body
    bool due = false;
  } push_;
};

}  // namespace engine
