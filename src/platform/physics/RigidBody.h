#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsProxy.h"

class btCollisionShape;
class btCompoundShape;
class btRigidBody;
class btTransform;

namespace engine {

class Collider;

// How a push is meant: a force or torque over the step, an instant impulse, or the
// same two ignoring mass (an acceleration, a velocity change).
enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };

// A moving body simulated by the physics world. Its shape is every collider on its
// object and below it (down to the next body). It and its node stay in step: code
// that moves the node moves the body, and after each step the body's pose is
// written to the node. The node's origin is the body's position; the centre of mass
// may lie elsewhere.
class RigidBody final : public Component {
 public:
  RigidBody();
  ~RigidBody() override;
  static void Describe(Fields& fields);

  float mass() const { return mass_; }
  void SetMass(float mass);
  // Linear and angular drag: each second the velocity is divided by (1 + drag).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // A kinematic body is moved only by code (MovePosition, its node) and pushes dynamic ones.
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radiansPerSecond);

  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& velocity);
  glm::vec3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(const glm::vec3& angularVelocity);
  float speed() const;
  glm::vec3 VelocityAt(const glm::vec3& worldPoint) const;

  // The centre of mass in the body's own frame (turning with it, in metres, not
  // scaled). Until set it is the middle of the colliders, weighted by their size.
  const glm::vec3& centerOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(const glm::vec3& local);
  void ResetCenterOfMass();
  glm::vec3 worldCenterOfMass() const;

  // Locks along and about the world axes.
  void FreezePosition(bool x, bool y, bool z);
  void FreezeRotation(bool x, bool y, bool z);
  glm::bvec3 frozenPosition() const { return {freezePositionX_, freezePositionY_, freezePositionZ_}; }
  glm::bvec3 frozenRotation() const { return {freezeRotationX_, freezeRotationY_, freezeRotationZ_}; }
  // Locks the rotation about the body's own forward axis (a motorbike that never rolls).
  void SetRollLocked(bool locked);
  bool rollLocked() const { return lockRoll_; }
  // Continuous collision for fast bodies (vehicles): off by default.
  void SetContinuousCollision(bool enabled);
  bool continuousCollision() const { return continuousCollision_; }

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddLocalForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddForceAt(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  void AddLocalTorque(const glm::vec3& localTorque, ForceMode mode = ForceMode::Force);

  // Moves the body there in the next step; a kinematic body sweeps there (and pushes
  // what is in the way), a dynamic one is put there.
  void MovePosition(const glm::vec3& position);
  void MoveRotation(const glm::quat& rotation);
  // The body's pose (its node's origin and rotation) as the physics world has it.
  glm::vec3 position() const;
  glm::quat rotation() const;

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class ContactTracker;
  friend class PhysicsWheel;
  friend Collider* ColliderAt(const btCollisionObject* object, int index);

  btRigidBody& bullet() { return *body_; }
  const btRigidBody& bullet() const { return *body_; }
  Collider* SolidAt(int index) const;
  void ApplyMotionSettings();
  void ApplyDamping();
  void ApplyMassProperties();
  void ApplyActivation();
  // The layer the body collides on: its first solid collider's object's layer (the
  // colliders usually sit on child nodes, which the race moves between layers), or its own.
  int collisionLayer() const;
  void RebuildShape(std::vector<Collider*> solids);
  void ClearShape();
  void PlaceChildren();
  glm::vec3 AutomaticCenter() const;
  void RelocateCenter(const glm::vec3& center);
  btTransform CenterTransform(const glm::vec3& position, const glm::quat& rotation) const;
  btTransform NodeTransform() const;
  void PlaceAtNode();
  void ApplyMoveTargets();
  void WritePoseToNode();
  void EnforceLimits();
  void ApplyContinuousCollision();
  void AddAngularVelocity(glm::vec3 change);
  void Refresh();

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  float maxAngularVelocity_ = 7;
  bool freezePositionX_ = false, freezePositionY_ = false, freezePositionZ_ = false;
  bool freezeRotationX_ = false, freezeRotationY_ = false, freezeRotationZ_ = false;
  bool lockRoll_ = false;
  bool continuousCollision_ = false;
  bool automaticCenter_ = true;
  glm::vec3 centerOfMass_{0.0f};

  // Kept by the physics world.
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btCollisionShape> placeholder_;  // stands in while the body has no solid collider
  std::unique_ptr<btRigidBody> body_;
  PhysicsProxy proxy_;
  std::vector<Collider*> solids_;    // the compound's children, in order
  std::vector<Collider*> triggers_;  // trigger colliders moving with it
  std::optional<glm::vec3> movePosition_;
  std::optional<glm::quat> moveRotation_;
  glm::vec3 preSolveVelocity_{0.0f};  // its velocity as this step's contacts began to act
  uint64_t syncedVersion_ = 0;        // the node's pose version when body and node last agreed
  int wheelCount_ = 0;
  int depth_ = 0;
  bool registered_ = false;
  bool inWorld_ = false;
  bool dirty_ = true;
};

}  // namespace engine
