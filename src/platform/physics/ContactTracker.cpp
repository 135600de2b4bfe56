/*
 * Turns Bullet's contact manifolds into lists of collider pairs that began touching. Each Update
 * gathers the current pairs into a fresh set, compares them with the set kept from the last call
 * and then replaces it. Pairs already in the old set are carried over but not reported again. New
 * trigger pairs are listed once, while new solid pairs also collect their contact points.
 */
#include "platform/physics/ContactTracker.h"

#include <btBulletDynamicsCommon.h>

#include <functional>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace engine {

size_t ContactTracker::KeyHash::operator()(const Key& key) const {
  size_t a = std::hash<const void*>()(key.first);
  size_t b = std::hash<const void*>()(key.second);
  return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

ContactTracker::Key ContactTracker::MakeKey(const Collider* a, const Collider* b) {
  // Ordering by address makes (a, b) and (b, a) the same key; std::less gives a total order even
  // for unrelated pointers, which a plain < does not promise.
  return std::less<const Collider*>()(a, b) ? Key{a, b} : Key{b, a};
}

void ContactTracker::Update(btDispatcher& dispatcher, std::vector<TriggerContact>& triggers,
                            std::vector<CollisionContact>& collisions) {
  KeySet now;
  // The list may already hold contacts from before this call; points are added only to entries
  // from here on.
  size_t firstNew = collisions.size();
  int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    if (manifold->getNumContacts() > 0) ReadManifold(*manifold, now, triggers, collisions, firstNew);
  }
  touching_ = std::move(now);
}

glm::vec3 ContactTracker::VelocityOf(const Collider& collider) {
  RigidBody* body = collider.body();
  // A static collider counts as still, so against a wall the relative velocity is the body's own.
  return body ? body->preSolveVelocity_ : glm::vec3(0.0f);
}

namespace {

CollisionContact* FindNew(std::vector<CollisionContact>& collisions, size_t firstNew, const Collider* a,
                          const Collider* b) {
  for (size_t i = firstNew; i < collisions.size(); ++i) {
    Collider* x = collisions[i].a.Get();
    Collider* y = collisions[i].b.Get();
    if ((x == a && y == b) || (x == b && y == a)) return &collisions[i];
  }
  return nullptr;
}

}  // namespace

void ContactTracker::ReadManifold(const btPersistentManifold& manifold, KeySet& now,
                                  std::vector<TriggerContact>& triggers, std::vector<CollisionContact>& collisions,
                                  size_t firstNew) const {
  const PhysicsProxy* first = ProxyOf(manifold.getBody0());
  const PhysicsProxy* second = ProxyOf(manifold.getBody1());
  if (!first || !second) return;
  bool trigger = first->trigger() || second->trigger();
  for (int j = 0; j < manifold.getNumContacts(); ++j) {
    const btManifoldPoint& point = manifold.getContactPoint(j);
    Collider* a = ColliderAt(manifold.getBody0(), point.m_index0);
    Collider* b = ColliderAt(manifold.getBody1(), point.m_index1);
    if (!a || !b || a == b) continue;
    Key key = MakeKey(a, b);
    bool wasTouching = touching_.count(key) > 0;
    // Bullet keeps points that are still slightly apart. A new trigger pair waits for a negative
    // distance and stays out of the set, so it is tried again next time; once inside, a gap of
    // 0.01 no longer ends it.
    if (!wasTouching && trigger && point.getDistance() >= 0) continue;
    // Inserted before the check below, or a lasting pair would drop out of the set and be reported
    // as new on the next call.
    bool firstSeen = now.insert(key).second;
    if (wasTouching) continue;
    if (trigger) {
      if (firstSeen) triggers.push_back({a, b});
      continue;
    }
    // Several points, even from different manifolds, share one entry per pair.
    if (firstSeen) collisions.push_back({a, b, {}, VelocityOf(*a) - VelocityOf(*b)});
    CollisionContact* contact = FindNew(collisions, firstNew, a, b);
    // Bullet's normal on the second body points towards the first.
    glm::vec3 normal = bullet::ToGlm(point.m_normalWorldOnB);
    // Another manifold may have made the entry with the two colliders the other way round; the
    // flip keeps each normal pointing towards the entry's a.
    if (contact->a.Get() != a) normal = -normal;
    glm::vec3 where = bullet::ToGlm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
    contact->points.push_back({where, normal, point.getDistance(), nullptr, nullptr});
  }
}

void ContactTracker::Forget(const Collider& collider) {
  // The keys are bare addresses: one left behind could make a later collider at the same address
  // look as if it were already touching. The collider may be on either side of a key.
  std::erase_if(touching_, [&](const Key& key) { return key.first == &collider || key.second == &collider; });
}

}  // namespace engine
