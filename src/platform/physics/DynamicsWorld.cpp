#include "platform/physics/DynamicsWorld.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RigidBody.h"

namespace engine {

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
  // Bullet made its own island manager, which it would free with its own allocator.
  if (m_ownsIslandManager) {
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
  }
  islands_ = std::make_unique<IslandManager>([this]() -> const Movers& { return CurrentMovers(); });
  m_islandManager = islands_.get();
  m_ownsIslandManager = false;
}

DynamicsWorld::~DynamicsWorld() = default;

void IslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
  const Movers& movers = movers_();
  int index = 0;
  for (int i = 0; i < movers.objects.size(); ++i) {
    btCollisionObject* object = movers.objects[i];
    if (!object->isStaticOrKinematicObject()) object->setIslandTag(index++);
    object->setCompanionId(-1);
    object->setHitFraction(1);
  }
  initUnionFind(index);
  findUnions(dispatcher, world);
}

void IslandManager::storeIslandActivationState(btCollisionWorld*) {
  const Movers& movers = movers_();
  int index = 0;
  for (int i = 0; i < movers.objects.size(); ++i) {
    btCollisionObject* object = movers.objects[i];
    if (!object->isStaticOrKinematicObject()) {
      object->setIslandTag(getUnionFind().find(index));
      getUnionFind().getElement(index).m_sz = movers.places[i];
      object->setCompanionId(-1);
      ++index;
    } else {
      object->setIslandTag(-1);
      object->setCompanionId(-2);
    }
  }
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  if (beforeSolve) beforeSolve();
  btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

void DynamicsWorld::MembersChanged() {
  wallsDirty_ = true;
  moversDirty_ = true;
}

void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
  MembersChanged();
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
  btDiscreteDynamicsWorld::removeCollisionObject(object);
  MembersChanged();
}

// Bullet adds and removes bodies past the object calls above.
void DynamicsWorld::addRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::addRigidBody(body);
  MembersChanged();
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  MembersChanged();
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::removeRigidBody(body);
  MembersChanged();
}

const Movers& DynamicsWorld::CurrentMovers() {
  if (!moversDirty_) return movers_;
  movers_.objects.resize(0);
  movers_.places.resize(0);
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* object = m_collisionObjects[i];
    // A body may be made static by its mass and back; it is looked at each step.
    if (btRigidBody::upcast(object) || !object->isStaticObject()) {
      movers_.objects.push_back(object);
      movers_.places.push_back(i);
    }
  }
  moversDirty_ = false;
  return movers_;
}

// Bullet makes predictive contacts only for convex bodies; ours are compounds, swept by
// FindContinuousClamps instead, so each is only given the hit fraction Bullet's walk gives it.
void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getCollisionShape()->isConvex()) {
      createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
    } else {
      body->setHitFraction(1);
    }
  }
}

// Bullet's own walks every object for the kinematic bodies among them.
void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  const Movers& movers = CurrentMovers();
  for (int i = 0; i < movers.objects.size(); ++i) {
    btRigidBody* body = btRigidBody::upcast(movers.objects[i]);
    if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) {
      body->saveKinematicState(timeStep);
    }
  }
}

void DynamicsWorld::updateAabbs() {
  const Movers& movers = CurrentMovers();
  for (int i = 0; i < movers.objects.size(); ++i) {
    btCollisionObject* object = movers.objects[i];
    if (!object->isStaticObject() && (m_forceUpdateAllAabbs || object->isActive())) updateSingleAabb(object);
  }
}

namespace {

// The first wall a swept body would run into: never itself, never a trigger, never what
// its layer ignores, never a surface it slides along or leaves, and never ground it can
// drive up (a face turned up by less than 45 degrees: the contacts lift it onto that).
constexpr btScalar kGroundNormalY = 0.7071f;

class SweepCallback final : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  SweepCallback(btRigidBody& body, const btVector3& from, const btVector3& to, btOverlappingPairCache& pairs,
                uint32_t groundLayers, btManifoldArray& manifolds)
      : ClosestConvexResultCallback(from, to),
        body_(body),
        pairs_(pairs),
        groundLayers_(groundLayers),
        manifolds_(manifolds) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (other == &body_ || !other->hasContactResponse() || IsGround(*other, groundLayers_)) return false;
    btOverlapFilterCallback* filter = pairs_.getOverlapFilterCallback();
    if (filter && !filter->needBroadphaseCollision(body_.getBroadphaseHandle(), proxy)) return false;
    return !AlreadyTouching(proxy);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    btVector3 normal = normalInWorldSpace
                           ? result.m_hitNormalLocal
                           : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    btVector3 relative = body_.getLinearVelocity();
    if (const btRigidBody* other = btRigidBody::upcast(result.m_hitCollisionObject)) {
      relative -= other->getLinearVelocity();
    }
    if (relative.dot(normal) >= 0 || normal.y() > kGroundNormalY) return 1;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }

 private:
  // What the body already touches is the contacts' to resolve: a sweep that met it would find it at
  // once and hold the body's whole motion still, so two bikes riding side by side and leaning into
  // each other stood frozen on the spot at full speed.
  bool AlreadyTouching(btBroadphaseProxy* proxy) const {
    btBroadphasePair* pair = pairs_.findPair(body_.getBroadphaseHandle(), proxy);
    if (!pair || !pair->m_algorithm) return false;
    manifolds_.resize(0);
    pair->m_algorithm->getAllContactManifolds(manifolds_);
    for (int i = 0; i < manifolds_.size(); ++i) {
      if (manifolds_[i]->getNumContacts() > 0) return true;
    }
    return false;
  }

  btRigidBody& body_;
  btOverlappingPairCache& pairs_;
  uint32_t groundLayers_;
  btManifoldArray& manifolds_;  // held by the world, so that no sweep allocates one
};

}  // namespace

void DynamicsWorld::integrateTransforms(btScalar timeStep) {
  if (beforeIntegrate) beforeIntegrate();
  FindContinuousClamps(timeStep);
  btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  for (int i = 0; i < clamps_.size(); ++i) clamps_[i].body->proceedToTransform(clamps_[i].pose);
  clamps_.clear();
}

// How far along its step's motion the body's first part meets something head-on (1: nothing).
btScalar DynamicsWorld::SweptFraction(btRigidBody& body, const btTransform& predicted) {
  const auto* compound = static_cast<const btCompoundShape*>(body.getCollisionShape());
  btScalar fraction = 1;
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    const btCollisionShape* child = compound->getChildShape(i);
    if (!child->isConvex()) continue;
    btTransform from = body.getWorldTransform() * compound->getChildTransform(i);
    btTransform to = predicted * compound->getChildTransform(i);
    SweepCallback sweep(body, from.getOrigin(), to.getOrigin(), *getBroadphase()->getOverlappingPairCache(),
                        groundLayers, manifolds_);
    Sweep(*static_cast<const btConvexShape*>(child), from, to, sweep);
    if (sweep.hasHit()) fraction = std::min(fraction, sweep.m_closestHitFraction);
  }
  return fraction;
}

namespace {
constexpr int kWallsBuiltBottomUp = 4;
}  // namespace

void DynamicsWorld::RebuildWalls() {
  walls_.clear();
  movingSolidsBesideBodies_ = 0;
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* object = m_collisionObjects[i];
    if (!object->hasContactResponse()) continue;
    if (!object->isStaticObject()) {
      if (!btRigidBody::upcast(object)) ++movingSolidsBesideBodies_;
      continue;
    }
    if (IsGround(*object, groundLayers)) continue;
    btVector3 min, max;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), min, max);
    walls_.insert(btDbvtVolume::FromMM(min, max), object);
  }
  // Split top-down all the way: the library's default builds groups of up to 128 bottom-up,
  // which costs more than a whole race's sweeps gain from it. The sweeps meet the same walls
  // whatever the tree's shape: only the order in which they look at them differs.
  walls_.optimizeTopDown(kWallsBuiltBottomUp);
  wallsDirty_ = false;
}

namespace {

class WallCollector final : public btDbvt::ICollide {
 public:
  explicit WallCollector(btAlignedObjectArray<btCollisionObject*>& into) : into_(into) {}
  void Process(const btDbvtNode* leaf) override { into_.push_back(static_cast<btCollisionObject*>(leaf->data)); }

 private:
  btAlignedObjectArray<btCollisionObject*>& into_;
};

bool Overlap(const btVector3& minA, const btVector3& maxA, const btVector3& minB, const btVector3& maxB) {
  return minA.x() <= maxB.x() && minB.x() <= maxA.x() && minA.y() <= maxB.y() && minB.y() <= maxA.y() &&
         minA.z() <= maxB.z() && minB.z() <= maxA.z();
}

}  // namespace

// Bullet's own sweep, meeting the same things: every wall and body whose box the shape's
// path crosses, each tested in full. Only the search for them differs.
void DynamicsWorld::Sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                          ConvexResultCallback& callback) {
  if (wallsDirty_) RebuildWalls();
  if (movingSolidsBesideBodies_ > 0) {
    convexSweepTest(&shape, from, to, callback);
    return;
  }
  // The box the shape sweeps through, turning included, as Bullet bounds it.
  btVector3 linear, angular, shapeMin, shapeMax;
  btTransformUtil::calculateVelocity(from, to, 1.0f, linear, angular);
  btTransform turn(from.getBasis());
  shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.0f, shapeMin, shapeMax);
  const btVector3 slack(0.05f, 0.05f, 0.05f);
  btVector3 min = from.getOrigin(), max = from.getOrigin();
  min.setMin(to.getOrigin());
  max.setMax(to.getOrigin());
  min += shapeMin - slack;
  max += shapeMax + slack;
  candidates_.resize(0);
  WallCollector collector(candidates_);
  walls_.collideTV(walls_.m_root, btDbvtVolume::FromMM(min, max), collector);
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* other = m_nonStaticRigidBodies[i];
    const btBroadphaseProxy* proxy = other->getBroadphaseHandle();
    if (proxy && other->hasContactResponse() && Overlap(min, max, proxy->m_aabbMin, proxy->m_aabbMax)) {
      candidates_.push_back(other);
    }
  }
  for (int i = 0; i < candidates_.size() && callback.m_closestHitFraction > 0; ++i) {
    btCollisionObject* object = candidates_[i];
    if (!callback.needsCollision(object->getBroadphaseHandle())) continue;
    objectQuerySingle(&shape, from, to, object, object->getCollisionShape(), object->getWorldTransform(), callback, 0);
  }
}

void DynamicsWorld::FindContinuousClamps(btScalar timeStep) {
  clamps_.clear();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
    btScalar threshold = body->getCcdSquareMotionThreshold();
    if (threshold <= 0 || !body->getCollisionShape()->isCompound()) continue;
    btTransform predicted;
    body->predictIntegratedTransform(timeStep, predicted);
    if ((predicted.getOrigin() - body->getWorldTransform().getOrigin()).length2() <= threshold) continue;
    btScalar fraction = SweptFraction(*body, predicted);
    if (fraction >= 1) continue;
    btTransform clamped;
    body->predictIntegratedTransform(timeStep * fraction, clamped);
    clamps_.push_back({body, clamped});
  }
}

bool IsGround(const btCollisionObject& object, uint32_t groundLayers) {
  if (!object.isStaticObject()) return false;
  const PhysicsProxy* proxy = ProxyOf(&object);
  return proxy && proxy->kind == PhysicsProxy::Kind::StaticSolid && proxy->layer >= 0 && proxy->layer < 32 &&
         ((groundLayers >> proxy->layer) & 1u);
}

CollisionDispatcher::CollisionDispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration) {
  setNearCallback(&CollisionDispatcher::NearCallback);
}

namespace {

bool OnWheels(const btCollisionObject& object) {
  const PhysicsProxy* proxy = ProxyOf(&object);
  return proxy && proxy->moving() && proxy->onWheels;
}

// Contacts found before the body stood on its wheels must not push it any more.
void ForgetContacts(btBroadphasePair& pair, btManifoldArray& manifolds) {
  if (!pair.m_algorithm) return;
  manifolds.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
}

}  // namespace

void CollisionDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                       const btDispatcherInfo& info) {
  auto& ours = static_cast<CollisionDispatcher&>(dispatcher);
  const uint32_t ground = ours.groundLayers;
  const auto& a = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto& b = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if ((OnWheels(a) && IsGround(b, ground)) || (OnWheels(b) && IsGround(a, ground))) {
    ForgetContacts(pair, ours.manifolds_);
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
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
