/*
 * Ties a node to a Bullet rigid body: settings, pushes, shape and pose pass through here in both
 * directions. Setters keep their value in a field, and those with a counterpart in Bullet rebuild
 * it from the fields, so the fields are the source and Bullet's copy can be renewed at will.
 * Bullet puts a body's origin at its centre of mass while the engine uses the node's origin, so
 * poses are converted by CenterTransform one way and NodeTransform the other. A change of shape or
 * centre has a fixed order: the centre first, then the children around it, then the inertia, then
 * the pose. Limits Bullet does not keep by itself, on roll and spin, are put on the velocity in
 * EnforceLimits.
 */
#include "platform/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/time/Time.h"

namespace engine {

MOLTARRA_COMPONENT(RigidBody);

using bullet::ToBt;
using bullet::ToGlm;

namespace {

// Bullet scales the velocity by (1 - d)^dt; our drag divides it by (1 + drag * dt) each fixed step.
float BulletDamping(float drag) {
  if (drag <= 0) return 0;
  const float dt = Time::kFixedStepTime;
  // Solves (1 - d)^dt = 1 / (1 + drag * dt) for d. With a step of 0.02 s and a drag of 1, d = 1 -
  // 1.02^-50, about 0.63, and each step then divides the velocity by 1.02.
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// Bullet multiplies pushes by this factor axis by axis, so 0 locks an axis and 1 leaves it free.
btVector3 Free(bool lockX, bool lockY, bool lockZ) {
  return btVector3(lockX ? 0.0f : 1.0f, lockY ? 0.0f : 1.0f, lockZ ? 0.0f : 1.0f);
}

}  // namespace

RigidBody::RigidBody() {
  compound_ = std::make_unique<btCompoundShape>();
  placeholder_ = std::make_unique<btSphereShape>(0.1f);
  // There is no motion state, so Bullet moves no node by itself: poses are carried over by
  // PlaceAtNode and WritePoseToNode. The placeholder gives the body a shape until RebuildShape
  // finds solid colliders.
  btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, placeholder_.get(), btVector3(0.1f, 0.1f, 0.1f));
  body_ = std::make_unique<btRigidBody>(info);
  proxy_.kind = PhysicsProxy::Kind::Body;
  proxy_.body = this;
  // While this is set, RayQuery::Accepts turns the body away, so rays do not meet the placeholder
  // ball.
  proxy_.empty = true;
  body_->setUserPointer(&proxy_);
}

RigidBody::~RigidBody() {
  // Only a registered body is known to the world. The world is asked for through Existing, which
  // may give none, and then there is nothing to leave.
  if (!registered_) return;
  if (PhysicsWorld* world = PhysicsWorld::Existing()) world->Remove(*this);
}

void RigidBody::Describe(Fields& fields) {
  fields.Add("mass", &RigidBody::mass_)
      .Add("drag", &RigidBody::drag_)
      .Add("angularDrag", &RigidBody::angularDrag_)
      .Add("useGravity", &RigidBody::useGravity_)
      .Add("isKinematic", &RigidBody::isKinematic_)
      .Add("maxAngularVelocity", &RigidBody::maxAngularVelocity_)
      .Add("freezePositionX", &RigidBody::freezePositionX_)
      .Add("freezePositionY", &RigidBody::freezePositionY_)
      .Add("freezePositionZ", &RigidBody::freezePositionZ_)
      .Add("freezeRotationX", &RigidBody::freezeRotationX_)
      .Add("freezeRotationY", &RigidBody::freezeRotationY_)
      .Add("freezeRotationZ", &RigidBody::freezeRotationZ_)
      .Add("lockRoll", &RigidBody::lockRoll_)
      .Add("continuousCollision", &RigidBody::continuousCollision_);
}

// ---- settings -------------------------------------------------------------------

void RigidBody::SetMass(float mass) {
  // Written as a negated comparison so that NaN is caught as well as zero and negative masses.
  if (!(mass > 0)) {
    spdlog::error("RigidBody on \"{}\": a mass of {} is not positive; using 0.001", object().name(), mass);
    mass = 0.001f;
  }
  mass_ = mass;
  ApplyMassProperties();
}

// A vehicle's drag follows its speed: only the damping changes with it, and the rest of the
// motion settings (the locks, gravity) are left as they stand.
void RigidBody::SetDrag(float drag) {
  drag_ = std::max(0.0f, drag);
  ApplyDamping();
}

void RigidBody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(0.0f, drag);
  ApplyDamping();
}

void RigidBody::ApplyDamping() { body_->setDamping(BulletDamping(drag_), BulletDamping(angularDrag_)); }

void RigidBody::SetUseGravity(bool use) {
  useGravity_ = use;
  ApplyMotionSettings();
}

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  if (kinematic) {
    // Speed from its dynamic time must not linger in a body that from now on is moved by code
    // alone.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
  }
  ApplyMassProperties();
  ApplyActivation();
  Refresh();
}

void RigidBody::SetMaxAngularVelocity(float radiansPerSecond) {
  // Only stored; EnforceLimits applies it. A limit of 0 stops all turning.
  maxAngularVelocity_ = std::max(0.0f, radiansPerSecond);
}

void RigidBody::FreezePosition(bool x, bool y, bool z) {
  freezePositionX_ = x;
  freezePositionY_ = y;
  freezePositionZ_ = z;
  ApplyMotionSettings();
}

void RigidBody::FreezeRotation(bool x, bool y, bool z) {
  freezeRotationX_ = x;
  freezeRotationY_ = y;
  freezeRotationZ_ = z;
  ApplyMotionSettings();
}

void RigidBody::SetRollLocked(bool locked) {
  lockRoll_ = locked;
  // The inertia is computed afresh, so unlocking restores the roll axis. Setting the current
  // angular velocity again then removes any roll already under way, and wakes the body.
  ApplyMassProperties();
  SetAngularVelocity(angularVelocity());
}

void RigidBody::ApplyMotionSettings() {
  ApplyDamping();
  body_->setLinearFactor(Free(freezePositionX_, freezePositionY_, freezePositionZ_));
  body_->setAngularFactor(Free(freezeRotationX_, freezeRotationY_, freezeRotationZ_));
  // No gyroscopic term: it would fight a lock about the body's own axis.
  body_->setFlags(useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
  // The flag above keeps the world from handing its own gravity to a body that wants none. What is
  // set here is an acceleration, from which Bullet works out the weight, again whenever the mass
  // changes.
  glm::vec3 gravity{0.0f};
  if (useGravity_) {
    PhysicsWorld* world = PhysicsWorld::Existing();
    gravity = world ? world->gravity() : glm::vec3(0, -9.81f, 0);
  }
  body_->setGravity(ToBt(gravity));
}

void RigidBody::ApplyMassProperties() {
  int flags =
      body_->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  // The custom material flag is needed for Bullet to call the contact-added callback for this
  // body, so it is set again in both branches' flags.
  body_->setCollisionFlags(flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  if (isKinematic_) {
    // Bullet marks a massless body static; ours stays kinematic so the step reads its sweeps.
    body_->setMassProps(0, btVector3(0, 0, 0));
    body_->setCollisionFlags(flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    btVector3 inertia(0, 0, 0);
    if (solids_.empty()) {
      // A solid ball has 2/5 m r², and with r = 0.5 that is 0.1 m: a mass of 50 kg gives 5 on each
      // axis.
      inertia = btVector3(1, 1, 1) * (0.1f * mass_);  // as a ball of 1 m across
    } else {
      compound_->calculateLocalInertia(mass_, inertia);
    }
    body_->setMassProps(mass_, inertia);
    if (lockRoll_) {
      // No torque or impulse can turn the body about its own forward axis.
      btVector3 inverse = body_->getInvInertiaDiagLocal();
      // Must follow setMassProps, which overwrites the inverse inertia. An inverse of 0 acts as an
      // infinite inertia about z.
      inverse.setZ(0);
      body_->setInvInertiaDiagLocal(inverse);
    }
  }
  // The world-space inertia is derived from the diagonal just set; without this, impulses before
  // the next update would still use the old one.
  body_->updateInertiaTensor();
}

void RigidBody::ApplyActivation() {
  if (isKinematic_ || wheelCount_ > 0) {
    // Kinematic and wheeled bodies must not fall asleep. The forced call is needed on the way back
    // too, because setActivationState does not leave DISABLE_DEACTIVATION.
    body_->forceActivationState(DISABLE_DEACTIVATION);
  } else if (body_->getActivationState() == DISABLE_DEACTIVATION) {
    body_->forceActivationState(ACTIVE_TAG);
  }
}

void RigidBody::Refresh() {
  if (!registered_) return;
  if (PhysicsWorld* world = PhysicsWorld::Existing()) world->Refresh(*this);
}

// ---- motion -----------------------------------------------------------------------

glm::vec3 RigidBody::velocity() const { return ToGlm(body_->getLinearVelocity()); }

void RigidBody::SetVelocity(const glm::vec3& velocity) {
  body_->setLinearVelocity(ToBt(velocity));
  // A sleeping body is not moved by the step, so a new velocity must wake it; the argument makes
  // this work for a kinematic body as well.
  body_->activate(true);
}

glm::vec3 RigidBody::angularVelocity() const { return ToGlm(body_->getAngularVelocity()); }

void RigidBody::SetAngularVelocity(const glm::vec3& angularVelocity) {
  btVector3 w = ToBt(angularVelocity);
  if (lockRoll_) {
    btVector3 forward = ToBt(rotation() * glm::vec3(0, 0, 1));
    // Takes out the part along the forward axis: with forward (0, 0, 1), a velocity of (1, 2, 3)
    // becomes (1, 2, 0).
    w -= forward * forward.dot(w);
  }
  body_->setAngularVelocity(w);
  body_->activate(true);
}

float RigidBody::speed() const { return body_->getLinearVelocity().length(); }

glm::vec3 RigidBody::VelocityAt(const glm::vec3& worldPoint) const {
  // Bullet expects the arm from the centre of mass in world axes, and adds the turning's share
  // (angular velocity × arm) to the linear velocity.
  return ToGlm(body_->getVelocityInLocalPoint(ToBt(worldPoint - worldCenterOfMass())));
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (isKinematic_) return;
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      body_->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by the mass, so multiplying first cancels it: 2 m/s² on 1000 kg is applied
      // as 2000 N. Forces gather until the step uses them, while impulses change the velocity at
      // once.
      body_->applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      body_->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      body_->applyCentralImpulse(f * mass_);
      break;
  }
  body_->activate();
}

void RigidBody::AddLocalForce(const glm::vec3& localForce, ForceMode mode) { AddForce(rotation() * localForce, mode); }

void RigidBody::AddForceAt(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  if (isKinematic_) return;
  btVector3 f = ToBt(force);
  // The arm runs from the centre of mass, not from the node's origin; a push at the centre itself
  // does not turn the body.
  btVector3 arm = ToBt(worldPoint - worldCenterOfMass());
  switch (mode) {
    case ForceMode::Force:
      body_->applyForce(f, arm);
      break;
    case ForceMode::Acceleration:
      body_->applyForce(f * mass_, arm);
      break;
    case ForceMode::Impulse:
      body_->applyImpulse(f, arm);
      break;
    case ForceMode::VelocityChange:
      body_->applyImpulse(f * mass_, arm);
      break;
  }
  body_->activate();
}

void RigidBody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Force:
      body_->applyTorque(ToBt(torque));
      break;
    case ForceMode::Impulse:
      body_->applyTorqueImpulse(ToBt(torque));
      break;
    case ForceMode::Acceleration:
      // The velocity gained in one fixed step is added at once and the inertia is passed over, so
      // this amounts to a steady acceleration when called once per step.
      AddAngularVelocity(torque * Time::kFixedStepTime);
      break;
    case ForceMode::VelocityChange:
      AddAngularVelocity(torque);
      break;
  }
  body_->activate();
}

void RigidBody::AddLocalTorque(const glm::vec3& localTorque, ForceMode mode) {
  AddTorque(rotation() * localTorque, mode);
}

void RigidBody::AddAngularVelocity(glm::vec3 change) {
  // Setting a velocity directly passes by Bullet's angular factor, so the frozen axes are applied
  // by hand. The roll lock follows in SetAngularVelocity.
  change *= ToGlm(body_->getAngularFactor());
  SetAngularVelocity(angularVelocity() + change);
}

// Nothing moves yet: the target waits for ApplyMoveTargets, and a second call before then replaces
// the first.
void RigidBody::MovePosition(const glm::vec3& position) { movePosition_ = position; }

void RigidBody::MoveRotation(const glm::quat& rotation) { moveRotation_ = glm::normalize(rotation); }

glm::vec3 RigidBody::position() const { return ToGlm(NodeTransform().getOrigin()); }

glm::quat RigidBody::rotation() const { return ToGlm(NodeTransform().getRotation()); }

bool RigidBody::IsSleeping() const { return body_->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::Sleep() {
  // The same bodies that ApplyActivation keeps awake.
  if (isKinematic_ || wheelCount_ > 0) return;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() { body_->activate(true); }

void RigidBody::OnEnable() {
  // Values written straight into the fields named in Describe have not passed through a setter, so
  // both groups are handed to Bullet before the body joins the world.
  ApplyMotionSettings();
  ApplyMassProperties();
  PhysicsWorld::Current().Add(*this);
}

void RigidBody::OnDisable() {
  if (PhysicsWorld* world = PhysicsWorld::Existing()) world->Remove(*this);
}

// ---- centre of mass and shape ---------------------------------------------------------

void RigidBody::SetCenterOfMass(const glm::vec3& local) {
  // Switched off even when the value is unchanged, so that a later RebuildShape keeps this centre
  // instead of computing one.
  automaticCenter_ = false;
  if (local == centerOfMass_) return;
  if (inWorld_) {
    RelocateCenter(local);
  } else {
    // Outside the world the value is enough; RebuildShape arranges the children around it.
    centerOfMass_ = local;
  }
}

void RigidBody::ResetCenterOfMass() {
  automaticCenter_ = true;
  if (inWorld_) RelocateCenter(AutomaticCenter());
}

glm::vec3 RigidBody::worldCenterOfMass() const {
  if (inWorld_) return ToGlm(body_->getCenterOfMassPosition());
  // The offset is turned with the node but not scaled, as centerOfMass_ is in metres.
  return node().position() + node().rotation() * centerOfMass_;
}

Collider* RigidBody::SolidAt(int index) const {
  if (solids_.empty()) return nullptr;
  // An index outside the list, such as -1 for a hit that names no child, falls back to the first
  // solid.
  if (index < 0 || index >= static_cast<int>(solids_.size())) return solids_.front();
  return solids_[static_cast<size_t>(index)];
}

int RigidBody::collisionLayer() const { return solids_.empty() ? object().layer() : solids_.front()->object().layer(); }

void RigidBody::RebuildShape(std::vector<Collider*> solids) {
  solids_ = std::move(solids);
  while (compound_->getNumChildShapes() > 0) compound_->removeChildShapeByIndex(compound_->getNumChildShapes() - 1);
  // Needs the new solids_, and must come before PlaceChildren, which measures from this centre.
  if (automaticCenter_) centerOfMass_ = AutomaticCenter();
  // Children go in at identity and get their real place from PlaceChildren. They are added in the
  // order of solids_, so a child index met by a ray or contact is also an index into that list.
  // The compound only refers to the shapes, which stay with their colliders.
  for (Collider* c : solids_) compound_->addChildShape(btTransform::getIdentity(), c->shape_.get());
  PlaceChildren();
  body_->setCollisionShape(solids_.empty() ? placeholder_.get() : static_cast<btCollisionShape*>(compound_.get()));
  proxy_.empty = solids_.empty();
  // The inertia is taken from the compound's bounds, so the children must already be in place.
  ApplyMassProperties();
  // The centre may have shifted, and the body's origin with it; placing the body anew keeps it on
  // the node.
  PlaceAtNode();
}

void RigidBody::ClearShape() {
  solids_.clear();
  while (compound_->getNumChildShapes() > 0) compound_->removeChildShapeByIndex(compound_->getNumChildShapes() - 1);
  body_->setCollisionShape(placeholder_.get());
  proxy_.empty = true;
}

// The compound's children sit around the centre of mass, which is the Bullet body's origin.
void RigidBody::PlaceChildren() {
  for (size_t i = 0; i < solids_.size(); ++i) {
    const ShapeFrame& frame = solids_[i]->frame_;
    // A collider at height 1 in a body whose centre of mass is at 0.4 sits at 0.6 in the compound.
    // The false below puts off the bounds, which are then computed once for all children.
    btTransform child(ToBt(frame.rotation), ToBt(frame.position - centerOfMass_));
    compound_->updateChildTransform(static_cast<int>(i), child, false);
  }
  compound_->recalculateLocalAabb();
  // Reads the bounds just recalculated, so it has to come after them.
  ApplyContinuousCollision();
}

void RigidBody::SetContinuousCollision(bool enabled) {
  continuousCollision_ = enabled;
  ApplyContinuousCollision();
}

// A fast body is swept along its motion whenever a step moves it further than half its
// thinnest size, so it cannot pass through a thin wall between steps.
void RigidBody::ApplyContinuousCollision() {
  if (!continuousCollision_ || solids_.empty()) {
    // A threshold of 0 turns Bullet's sweep off.
    body_->setCcdMotionThreshold(0);
    body_->setCcdSweptSphereRadius(0);
    return;
  }
  btVector3 low, high;
  compound_->getAabb(btTransform::getIdentity(), low, high);
  btVector3 extent = high - low;
  // The floor of 1 cm keeps a flat shape from giving a threshold of 0, which would switch the
  // sweep off. For bounds of 1.8 x 1.2 x 4 m the thinnest side is 1.2, so the sweep begins at 0.6
  // m per step with a sphere of radius 0.48.
  float thinnest = std::max(0.01f, static_cast<float>(std::min({extent.x(), extent.y(), extent.z()})));
  body_->setCcdMotionThreshold(thinnest * 0.5f);
  body_->setCcdSweptSphereRadius(thinnest * 0.4f);
}

glm::vec3 RigidBody::AutomaticCenter() const {
  glm::vec3 sum{0.0f};
  float total = 0;
  for (Collider* c : solids_) {
    btVector3 low, high;
    c->shape_->getAabb(ToBt(c->frame_.position, c->frame_.rotation), low, high);
    glm::vec3 extent = ToGlm(high - low);
    // The weight is the volume of the collider's bounds in the body's frame, not of the shape
    // itself. The tiny minimum lets flat colliders count and keeps the total above zero. Volumes
    // of 3 at x = 0 and 1 at x = 4 give a centre at x = 1.
    float weight = std::max(extent.x * extent.y * extent.z, 1e-9f);
    sum += weight * ToGlm((low + high) * 0.5f);
    total += weight;
  }
  return total > 0 ? sum / total : glm::vec3(0.0f);
}

void RigidBody::RelocateCenter(const glm::vec3& center) {
  // Read before centerOfMass_ changes, because NodeTransform subtracts the old centre. The body's
  // origin then moves to the new centre while the node stays where it was.
  btTransform nodePose = NodeTransform();
  centerOfMass_ = center;
  PlaceChildren();
  ApplyMassProperties();
  body_->setCenterOfMassTransform(nodePose * btTransform(btQuaternion::getIdentity(), ToBt(center)));
}

// ---- poses -------------------------------------------------------------------------------

btTransform RigidBody::CenterTransform(const glm::vec3& position, const glm::quat& rotation) const {
  // With the centre at (0, 0.5, 0), an unturned node at (10, 0, 0) puts the body at (10, 0.5, 0).
  return btTransform(ToBt(rotation), ToBt(position + rotation * centerOfMass_));
}

btTransform RigidBody::NodeTransform() const {
  // Outside the world the node holds the pose; inside it the body does, and the line below undoes
  // CenterTransform.
  if (!inWorld_) return ToBt(node().position(), node().rotation());
  const btTransform& t = body_->getWorldTransform();
  return btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * ToBt(centerOfMass_));
}

void RigidBody::PlaceAtNode() {
  body_->setCenterOfMassTransform(CenterTransform(node().position(), node().rotation()));
}

void RigidBody::ApplyMoveTargets() {
  if (!movePosition_ && !moveRotation_) return;
  btTransform current = NodeTransform();
  // A target not given keeps the body's present value, so a position can be set without touching
  // the rotation. Both are then cleared, so that each request acts once.
  glm::vec3 p = movePosition_.value_or(ToGlm(current.getOrigin()));
  glm::quat q = moveRotation_.value_or(ToGlm(current.getRotation()));
  movePosition_.reset();
  moveRotation_.reset();
  btTransform target = CenterTransform(p, q);
  if (isKinematic_) {
    // The step reads the sweep from the last pose to this one as the body's velocity.
    body_->setWorldTransform(target);
  } else {
    // A dynamic body jumps to the target and keeps its velocity.
    body_->setCenterOfMassTransform(target);
    body_->activate(true);
  }
}

void RigidBody::WritePoseToNode() {
  btTransform t = NodeTransform();
  node().SetWorldPose(ToGlm(t.getOrigin()), ToGlm(t.getRotation()));
  // Taken after the write, so that the body's own change to the node is not mistaken for a move
  // made by other code.
  syncedVersion_ = node().poseVersion();
}

void RigidBody::EnforceLimits() {
  btVector3 w = body_->getAngularVelocity();
  if (lockRoll_) {
    // Column 2 of the basis is the body's own z axis in world space, the same forward as in
    // SetAngularVelocity.
    btVector3 forward = body_->getWorldTransform().getBasis().getColumn(2);
    w -= forward * forward.dot(w);
  }
  btScalar length = w.length();
  // Roll is removed first, so it does not use up part of the limit. A spin of 14 under a limit of
  // 7 is halved and keeps its axis.
  if (length > maxAngularVelocity_) w *= maxAngularVelocity_ / length;
  // Set on the Bullet body directly, since SetAngularVelocity would also wake it.
  body_->setAngularVelocity(w);
}

}  // namespace engine
