#include "platform/physics/DynamicsWorld.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RigidBody.h"

namespace engine {

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {}

void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  if (beforeSolve) beforeSolve();
  btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

namespace {

// The first solid thing a swept body would run into head-on: never itself, never a
// trigger, never what its layer ignores, never a surface it slides along or leaves.
class SweepCallback final : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  SweepCallback(btRigidBody& body, const btVector3& from, const btVector3& to, btOverlappingPairCache& pairs)
      : ClosestConvexResultCallback(from, to), body_(body), pairs_(pairs) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (other == &body_ || !other->hasContactResponse()) return false;
    btOverlapFilterCallback* filter = pairs_.getOverlapFilterCallback();
    return !filter || filter->needBroadphaseCollision(body_.getBroadphaseHandle(), proxy);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                          : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                result.m_hitNormalLocal;
    btVector3 relative = body_.getLinearVelocity();
    if (const btRigidBody* other = btRigidBody::upcast(result.m_hitCollisionObject)) {
      relative -= other->getLinearVelocity();
    }
    if (relative.dot(normal) >= 0) return 1;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }

 private:
  btRigidBody& body_;
  btOverlappingPairCache& pairs_;
};

}  // namespace

void DynamicsWorld::integrateTransforms(btScalar timeStep) {
  if (beforeIntegrate) beforeIntegrate();
  FindContinuousClamps(timeStep);
  btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  for (int i = 0; i < clamps_.size(); ++i) clamps_[i].body->proceedToTransform(clamps_[i].pose);
  clamps_.clear();
}

void DynamicsWorld::FindContinuousClamps(btScalar timeStep) {
  clamps_.clear();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
    btScalar threshold = body->getCcdSquareMotionThreshold();
    if (threshold <= 0 || body->getCollisionShape()->isConvex()) continue;
    btTransform predicted;
    body->predictIntegratedTransform(timeStep, predicted);
    if ((predicted.getOrigin() - body->getWorldTransform().getOrigin()).length2() <= threshold) continue;
    btVector3 low, high;
    body->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    btVector3 middle = (low + high) * 0.5f;
    btTransform from(body->getWorldTransform().getBasis(), body->getWorldTransform() * middle);
    btTransform to(predicted.getBasis(), predicted * middle);
    SweepCallback sweep(*body, from.getOrigin(), to.getOrigin(), *getBroadphase()->getOverlappingPairCache());
    btSphereShape sphere(body->getCcdSweptSphereRadius());
    convexSweepTest(&sphere, from, to, sweep);
    if (!sweep.hasHit() || sweep.m_closestHitFraction >= 1) continue;
    btTransform clamped;
    body->predictIntegratedTransform(timeStep * sweep.m_closestHitFraction, clamped);
    clamps_.push_back({body, clamped});
  }
}

namespace {
bool Dynamic(const PhysicsProxy& p) { return p.body && !p.body->isKinematic(); }
}  // namespace

bool PairMayTouch(const PhysicsProxy& a, const PhysicsProxy& b, const CollisionMatrix& matrix) {
  if (a.empty || b.empty) return false;
  if (a.body && a.body == b.body) return false;
  if (!a.moving() && !b.moving()) return false;
  if (!matrix.Collides(a.layer, b.layer)) return false;
  if (!a.trigger() && !b.trigger() && !Dynamic(a) && !Dynamic(b)) return false;
  return true;
}

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  const PhysicsProxy* pa = ProxyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
  const PhysicsProxy* pb = ProxyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
  if (!pa || !pb) return false;
  return PairMayTouch(*pa, *pb, matrix_);
}

namespace {

bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int firstIndex,
                      const btCollisionObjectWrapper* second, int, int secondIndex) {
  const Collider* a = ColliderAt(first->getCollisionObject(), firstIndex);
  const Collider* b = ColliderAt(second->getCollisionObject(), secondIndex);
  if (!a || !b) return false;
  point.m_combinedFriction = (a->material().friction + b->material().friction) * 0.5f;
  point.m_combinedRestitution = (a->material().bounciness + b->material().bounciness) * 0.5f;
  return true;
}

}  // namespace

void InstallMaterialCombiner() { gContactAddedCallback = &CombineMaterials; }

}  // namespace engine
