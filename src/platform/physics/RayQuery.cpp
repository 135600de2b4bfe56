/*
 * Finds the closest hit along a segment. Candidates come either from a walk of the broadphase
 * (Run) or from a list gathered earlier (RunOn), and both paths lead to TestObject, which takes a
 * compound apart into its children. TestShape then solves boxes and spheres directly and leaves
 * other shapes to Bullet, whose results come back through Forwarder. The hits of both kinds meet
 * in Record, where `fraction` shrinks to the closest one so far; the walks, the grid test and
 * Bullet's own test use it to pass over what lies farther away.
 */
#include "platform/physics/RayQuery.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/StaticColliderGrid.h"

namespace engine {

// Walks the broadphase along the ray and hands each candidate to the query.
class RayQuery::Gatherer final : public btBroadphaseRayCallback {
 public:
  // Bullet's tree walk reads these three members from the callback and does not work them out
  // itself, so they must be filled before rayTest is called.
  explicit Gatherer(RayQuery& query) : query_(query) {
    m_rayDirectionInverse = query.directionInverse_;
    for (int i = 0; i < 3; ++i) m_signs[i] = query.signs_[i];
    m_lambda_max = query.lambdaMax_;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    // Nothing can be closer than a hit at the very start, so the remaining candidates are turned
    // away before their layer or shape is looked at.
    if (query_.fraction <= 0) return false;
    const auto* candidate = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (query_.Accepts(*candidate)) query_.TestObject(*candidate);
    return true;
  }

 private:
  RayQuery& query_;
};

namespace {

// Passes Bullet's own ray results on to the query, naming the compound child.
class Forwarder final : public btCollisionWorld::RayResultCallback {
 public:
  Forwarder(RayQuery& query, const btCollisionObject& object, const btTransform& place, int child)
      : query_(query), object_(object), place_(place), child_(child) {
    // Starting from the closest hit so far lets Bullet drop farther triangles without reporting
    // them.
    m_closestHitFraction = query.fraction;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    // A normal in the shape's own space only needs turning, so the basis is applied without the
    // origin. Shape info is null for shapes that have no triangles.
    btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal : place_.getBasis() * result.m_hitNormalLocal;
    int triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    query_.Record(object_, result.m_hitFraction, normal, child_, triangle);
    // Record may refuse the hit, so Bullet is told the query's fraction and not the one it just
    // reported.
    m_closestHitFraction = query_.fraction;
    return m_closestHitFraction;
  }

 private:
  RayQuery& query_;
  const btCollisionObject& object_;
  const btTransform& place_;
  int child_;
};

}  // namespace

RayQuery::RayQuery(const btVector3& from, const btVector3& to, uint32_t layerMask, const RigidBody* ignore)
    : from_(from), to_(to), layerMask_(layerMask), ignore_(ignore) {
  btVector3 direction = (to - from).normalized();
  for (int i = 0; i < 3; ++i) {
    // The large number stands in for infinity on an axis the ray does not move along. A ray from
    // (0, 0, 0) to (0, 0, -10) has direction (0, 0, -1), a z inverse of -1 with only the z sign
    // set, and a lambdaMax_ of 10.
    directionInverse_[i] = direction[i] == 0 ? BT_LARGE_FLOAT : 1 / direction[i];
    signs_[i] = directionInverse_[i] < 0;
  }
  lambdaMax_ = direction.dot(to - from);
}

void RayQuery::Run(btBroadphaseInterface& broadphase) {
  Gatherer gatherer(*this);
  broadphase.rayTest(from_, to_, gatherer);
}

void RayQuery::Record(const btCollisionObject& hitObject, float hitFraction, const btVector3& hitNormal, int hitChild,
                      int hitTriangle) {
  // The first hit may lie exactly at the end of the ray (fraction 1); after that only a strictly
  // closer one replaces it, so of two equal hits the earlier stays.
  if (object ? hitFraction >= fraction : hitFraction > fraction) return;
  fraction = hitFraction;
  // Callers may pass a normal of any length; a zero one is kept as it is, since it cannot be
  // normalized.
  normal = hitNormal.length2() > 0 ? hitNormal.normalized() : hitNormal;
  object = &hitObject;
  child = hitChild;
  triangle = hitTriangle;
  shapeIndex = hitChild >= 0 ? hitChild : hitTriangle;
}

void RayQuery::RunOn(const std::vector<const btCollisionObject*>& candidates, const StaticColliderGrid* grid) {
  for (const btCollisionObject* candidate : candidates) {
    if (fraction <= 0 || (firstHitEnds && object)) return;
    if (!CrossesBounds(*candidate)) continue;
    // The grid is asked only about the part up to the closest hit: with a hit at 0.3 on a 10 m
    // ray, the first 3 m.
    if (grid && grid->SurelyMisses(*candidate, from_, from_.lerp(to_, fraction))) continue;
    TestObject(*candidate);
  }
}

// The broadphase's own test of the ray against the object's bounds there, so that the
// candidates tested are exactly those a walk of the broadphase would report.
bool RayQuery::CrossesBounds(const btCollisionObject& candidate) const {
  const auto* proxy = static_cast<const btDbvtProxy*>(candidate.getBroadphaseHandle());
  // The cast holds only for a btDbvtBroadphase. An object without a leaf there is in no tree, so a
  // walk would not report it either.
  if (!proxy || !proxy->leaf) return false;
  btVector3 bounds[2] = {proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs()};
  btScalar enter = 1;
  return btRayAabb2(from_, directionInverse_, signs_, bounds, enter, 0, lambdaMax_);
}

bool RayQuery::Accepts(const btCollisionObject& candidate, uint32_t layerMask, const RigidBody* ignore) {
  const PhysicsProxy* target = ProxyOf(&candidate);
  if (!target || target->trigger() || target->empty) return false;
  if (ignore && target->body == ignore) return false;
  // The range is checked before the shift, because shifting by a negative amount or by 32 and more
  // is undefined. Layer 5 passes when bit 5 of the mask is set.
  return target->layer >= 0 && target->layer < 32 && ((layerMask >> target->layer) & 1u);
}

void RayQuery::TestObject(const btCollisionObject& candidate) {
  const btCollisionShape* shape = candidate.getCollisionShape();
  const btTransform& place = candidate.getWorldTransform();
  if (!shape->isCompound()) {
    TestShape(candidate, *shape, place, -1);
    return;
  }
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  // Only one level is taken apart here; a compound inside a compound goes to Bullet as a whole.
  for (int i = 0; i < compound->getNumChildShapes() && !(firstHitEnds && object); ++i) {
    TestShape(candidate, *compound->getChildShape(i), place * compound->getChildTransform(i), i);
  }
}

void RayQuery::TestShape(const btCollisionObject& candidate, const btCollisionShape& shape, const btTransform& place,
                         int child) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      TestBox(candidate, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), place, child);
      return;
    case SPHERE_SHAPE_PROXYTYPE:
      TestSphere(candidate, static_cast<const btSphereShape&>(shape).getRadius(), place, child);
      return;
    default: {
      Forwarder forwarder(*this, candidate, place, child);
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                      btTransform(btQuaternion::getIdentity(), to_),
                                      const_cast<btCollisionObject*>(&candidate), &shape, place, forwarder);
    }
  }
}

// Slabs in the box's own space; a ray that starts inside the box does not hit it.
void RayQuery::TestBox(const btCollisionObject& candidate, const btVector3& halfExtents, const btTransform& place,
                       int child) {
  btTransform inverse = place.inverse();
  btVector3 origin = inverse * from_;
  // Left unnormalized, so that the slab distances come out as fractions of from..to. With a half
  // extent of 1, a start at x = -5 and a run of 10 along x, the slab is entered at 0.4 and left at
  // 0.6.
  btVector3 along = inverse.getBasis() * (to_ - from_);
  float enter = -BT_LARGE_FLOAT;
  float leave = BT_LARGE_FLOAT;
  int enterAxis = -1;
  for (int axis = 0; axis < 3; ++axis) {
    float h = halfExtents[axis];
    // Parallel to this pair of faces: the ray either misses altogether or is not limited by them.
    if (std::abs(along[axis]) < 1e-12f) {
      if (std::abs(origin[axis]) > h) return;
      continue;
    }
    float a = (-h - origin[axis]) / along[axis];
    float b = (h - origin[axis]) / along[axis];
    if (a > b) std::swap(a, b);
    if (a > enter) {
      enter = a;
      enterAxis = axis;
    }
    leave = std::min(leave, b);
  }
  // A negative entry means the ray starts inside the box or past it, and an entry after the leave
  // means it passes beside it.
  if (enterAxis < 0 || enter < 0 || enter > leave || enter > 1) return;
  btVector3 localNormal(0, 0, 0);
  localNormal[enterAxis] = along[enterAxis] > 0 ? -1 : 1;
  Record(candidate, enter, place.getBasis() * localNormal, child);
}

void RayQuery::TestSphere(const btCollisionObject& candidate, float radius, const btTransform& place, int child) {
  btVector3 offset = from_ - place.getOrigin();
  btVector3 along = to_ - from_;
  float a = along.length2();
  float b = offset.dot(along);
  float c = offset.length2() - radius * radius;
  if (c < 0 || a <= 0) return;  // starts inside
  // `b` is half the usual coefficient, so the factors 4 and 2 drop out. For radius 1, a start 5 m
  // from the centre and a 10 m ray straight at it: a = 100, b = -50, c = 24, the discriminant is
  // 100 and t = (50 - 10) / 100 = 0.4.
  float discriminant = b * b - a * c;
  if (discriminant < 0) return;
  float t = (-b - std::sqrt(discriminant)) / a;
  if (t < 0 || t > 1) return;
  // The vector from the centre to the point met is the normal, as long as the radius; Record
  // brings it to unit length.
  Record(candidate, t, offset + along * t, child);
}

}  // namespace engine
