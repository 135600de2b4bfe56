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

void DynamicsWorld::integrateTransforms(btScalar timeStep) {
  if (beforeIntegrate) beforeIntegrate();
  btDiscreteDynamicsWorld::integrateTransforms(timeStep);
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
