#pragma once
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/PhysicsEvents.h"

class btDispatcher;
class btPersistentManifold;

// Internal to the physics module: which collider pairs touch, step by step.
namespace engine {

// A pair that began touching this step, as seen from `a`.
struct TriggerContact {
  Ref<Collider> a;
  Ref<Collider> b;
};
struct CollisionContact {
  Ref<Collider> a;
  Ref<Collider> b;
  std::vector<ContactPoint> points;  // normals point towards a
  glm::vec3 relativeVelocity{0.0f};  // a's velocity minus b's
};

// Compares each step's contacts with the last step's to find the pairs that began
// touching. A trigger counts as entered once the two overlap; a solid pair as soon as
// Bullet reports a contact for it. A pair stays touching while Bullet keeps a contact.
class ContactTracker {
 public:
  void Update(btDispatcher& dispatcher, std::vector<TriggerContact>& triggers,
              std::vector<CollisionContact>& collisions);
  void Forget(const Collider& collider);
  void Clear() { touching_.clear(); }

 private:
  struct Key {
    const Collider* first;
    const Collider* second;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  using KeySet = std::unordered_set<Key, KeyHash>;

  static Key MakeKey(const Collider* a, const Collider* b);
  static glm::vec3 VelocityOf(const Collider& collider);
  void ReadManifold(const btPersistentManifold& manifold, KeySet& now, std::vector<TriggerContact>& triggers,
                    std::vector<CollisionContact>& collisions, size_t firstNew) const;

  KeySet touching_;
};

}  // namespace engine
