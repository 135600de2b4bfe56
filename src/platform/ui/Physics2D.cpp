/*
 * Finds the colliders under a world point and ranks them front to back. Physics2DWorld holds the
 * list in the order of the Add calls, and that order settles ties. Raycast keeps the best
 * candidate in one pass, while RaycastAll collects and sorts; both must rank by the same keys to
 * agree.
 */
#include "platform/ui/Physics2D.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/ui/Collider2D.h"
#include "platform/ui/Widget2D.h"

namespace engine::ui {

namespace {

int DepthOf(const Collider2D& collider) {
  auto* widget = collider.GetComponent<Widget2D>();
  return widget ? widget->depth : 0;
}

// True when a lies in front of b (b was enabled before a when all else is equal).
bool InFront(const Collider2D& a, const Collider2D& b) {
  const int da = DepthOf(a), db = DepthOf(b);
  if (da != db) return da > db;
  const float za = a.node().position().z, zb = b.node().position().z;
  if (za != zb) return za < zb;
  // A full tie goes to a. Raycast passes the later list entry as a, so the last one added wins.
  return true;
}

// The & 31 keeps the shift below 32, beyond which it would be undefined. Layer 5 passes when bit 5
// of the mask is set.
bool OnLayers(const Collider2D& collider, uint32_t mask) { return (mask >> (collider.object().layer() & 31)) & 1u; }

}  // namespace

SceneObject* RayHit2D::object() const { return collider ? &collider->object() : nullptr; }

void Physics2DWorld::Add(Collider2D& collider) {
  // A collider added twice keeps its first place, so its rank in ties does not change.
  if (std::find(colliders_.begin(), colliders_.end(), &collider) == colliders_.end()) colliders_.push_back(&collider);
}

void Physics2DWorld::Remove(Collider2D& collider) { std::erase(colliders_, &collider); }

Physics2DWorld& Physics2D::World() { return Engine::Current().System<Physics2DWorld>(); }

RayHit2D Physics2D::Raycast(glm::vec2 worldPoint, const std::function<bool(const Collider2D&)>& filter) {
  Collider2D* best = nullptr;
  for (Collider2D* collider : World().colliders()) {
    // An empty filter accepts all live colliders.
    if (!collider->isLive() || (filter && !filter(*collider))) continue;
    if (!collider->OverlapPoint(worldPoint)) continue;
    if (!best || InFront(*collider, *best)) best = collider;
  }
  return {best, worldPoint};
}

RayHit2D Physics2D::Raycast(glm::vec2 worldPoint, uint32_t layerMask) {
  return Raycast(worldPoint, [layerMask](const Collider2D& c) { return OnLayers(c, layerMask); });
}

std::vector<RayHit2D> Physics2D::RaycastAll(glm::vec2 worldPoint, uint32_t layerMask) {
  std::vector<RayHit2D> hits;
  for (Collider2D* collider : World().colliders()) {
    if (collider->isLive() && OnLayers(*collider, layerMask) && collider->OverlapPoint(worldPoint)) {
      hits.push_back({collider, worldPoint});
    }
  }
  std::reverse(hits.begin(), hits.end());  // among equals the later-enabled one is in front
  // The sort must be stable to keep the reversed order among equals: A, B, C added in turn with
  // equal keys come out as C, B, A.
  std::stable_sort(hits.begin(), hits.end(), [](const RayHit2D& a, const RayHit2D& b) {
    const int da = DepthOf(*a.collider), db = DepthOf(*b.collider);
    if (da != db) return da > db;
    return a.collider->node().position().z < b.collider->node().position().z;
  });
  return hits;
}

}  // namespace engine::ui
