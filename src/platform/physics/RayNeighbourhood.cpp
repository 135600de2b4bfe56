/*
 * Gathers the colliders around a place once, so that many short rays can be cast against that list
 * instead of the whole world. A gathering call stores the box, layer mask and ignored body, then
 * has PhysicsWorld fill the candidates; later casts reuse all of these. A ray that leaves the box
 * falls back to a full world cast, since the list says nothing about what lies outside. A fan goes
 * further and works out the ray ends while gathering, so its casts can skip that step.
 */
#include "platform/physics/RayNeighbourhood.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

namespace {

// A centimetre more, so that rounding never puts the end of a ray reaching the box's edge outside.
constexpr float kSlack = 0.01f;

}  // namespace

void RayNeighbourhood::SetBox(const glm::vec3& min, const glm::vec3& max, uint32_t layerMask, const RigidBody* ignore) {
  world_ = &PhysicsWorld::Current();
  // With a centre of 0 and a radius of 5, the box runs from -5.01 to 5.01 on each axis.
  min_ = min - glm::vec3(kSlack);
  max_ = max + glm::vec3(kSlack);
  layerMask_ = layerMask;
  ignore_ = ignore;
}

void RayNeighbourhood::GatherBodies(const glm::vec3& centre, float radius, uint32_t layerMask,
                                    const RigidBody* ignore) {
  GatherBodiesIn(centre - glm::vec3(radius), centre + glm::vec3(radius), layerMask, ignore);
}

// Fills only the body list, for HoldsBodies and MayMeetBody. The general candidates are emptied
// and bodiesOnly_ is set, so CastRay goes to the whole world until the next full gathering.
void RayNeighbourhood::GatherBodiesIn(const glm::vec3& min, const glm::vec3& max, uint32_t layerMask,
                                      const RigidBody* ignore) {
  SetBox(min, max, layerMask, ignore);
  candidates_.clear();
  bodiesOnly_ = true;
  world_->GatherRayBodies(*this);
}

void RayNeighbourhood::Gather(const glm::vec3& centre, float radius, uint32_t layerMask, const RigidBody* ignore) {
  GatherIn(centre - glm::vec3(radius), centre + glm::vec3(radius), layerMask, ignore);
}

void RayNeighbourhood::GatherIn(const glm::vec3& min, const glm::vec3& max, uint32_t layerMask,
                                const RigidBody* ignore) {
  // The box must be set first: the world reads it from this object while gathering.
  SetBox(min, max, layerMask, ignore);
  bodiesOnly_ = false;
  world_->GatherRayCandidates(*this);
  bodyCandidates_.clear();
  for (const btCollisionObject* candidate : candidates_) {
    const PhysicsProxy* proxy = ProxyOf(candidate);
    if (proxy && proxy->body) bodyCandidates_.push_back(candidate);
  }
}

bool RayNeighbourhood::Contains(const glm::vec3& point) const {
  return glm::all(glm::greaterThanEqual(point, min_)) && glm::all(glm::lessThanEqual(point, max_));
}

bool RayNeighbourhood::CastRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                               RayHit& hit) const {
  if (!world_) {
    hit = RayHit{};
    return false;
  }
  // The length test comes first, so a zero direction is never divided by; such a ray goes to the
  // world cast.
  float length = glm::length(direction);
  bool inside =
      length > 1e-6f && maxDistance > 0 && Contains(origin) && Contains(origin + direction / length * maxDistance);
  if (!inside || bodiesOnly_) return world_->CastRay(origin, direction, maxDistance, layerMask_, ignore_, hit);
  // Far from barriers a feeler has only the gathered colliders to meet, often none at all.
  if (meshesLeftOut_ && !meshesNear_) {
    // No candidates and no mesh nearby means a certain miss, answered without asking the world.
    // The hit is reset so that no earlier result lingers in it.
    if (candidates_.empty()) {
      hit = RayHit{};
      return false;
    }
    return world_->CastRayAmong(candidates_, origin, direction, maxDistance, layerMask_, ignore_, hit);
  }
  if (meshesLeftOut_) return world_->CastRayNear(candidates_, origin, direction, maxDistance, layerMask_, ignore_, hit);
  return world_->CastRayAmong(candidates_, origin, direction, maxDistance, layerMask_, ignore_, hit);
}

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void RayNeighbourhood::GatherFan(const glm::vec3& origin, const FanRay* rays, size_t count, uint32_t layerMask,
                                 const RigidBody* ignore) {
  fanOrigin_ = origin;
  fan_.resize(count);
  glm::vec3 low = origin, high = origin;
  bool originFinite = Finite(origin);
  for (size_t i = 0; i < count; ++i) {
    FanEnd& entry = fan_[i];
    entry.ray = rays[i];
    entry.inside = false;
    float length = glm::length(entry.ray.direction);
    // Written as a negation so that a NaN length is skipped too. The entry may still hold an end
    // from an earlier fan, but inside is false, so it isn't used.
    if (!(length > 0)) continue;
    // From origin 0, direction (0, 0, 2) with a ray length of 10 ends at (0, 0, 10).
    entry.end = origin + entry.ray.direction / length * entry.ray.length;
    low = glm::min(low, entry.end);
    high = glm::max(high, entry.end);
    // The box holds the point and every end: a finite ray reaches no farther than the box.
    entry.inside = length > 1e-6f && entry.ray.length > 0 && entry.ray.length <= PhysicsWorld::kFarthestRay &&
                   originFinite && Finite(entry.end);
  }
  GatherIn(low, high, layerMask, ignore);
}

// The index must be below the count given to GatherFan. Cast before gathering anything else: the
// stored ends were judged against the fan's own box, which another gathering replaces.
bool RayNeighbourhood::CastFanRay(size_t index, RayHit& hit) const {
  const FanEnd& entry = fan_[index];
  if (!entry.inside) return CastRay(fanOrigin_, entry.ray.direction, entry.ray.length, hit);
  if (meshesLeftOut_ && !meshesNear_ && candidates_.empty()) {
    hit = RayHit{};
    return false;
  }
  return world_->CastSegmentAmong(candidates_, meshesLeftOut_ && meshesNear_, fanOrigin_, entry.end, entry.ray.length,
                                  layerMask_, ignore_, hit);
}

bool RayNeighbourhood::HoldsBodies() const { return !bodyCandidates_.empty(); }

bool RayNeighbourhood::MayMeetBody(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) const {
  if (!world_ || bodyCandidates_.empty()) return false;
  float length = glm::length(direction);
  bool inside =
      length > 1e-6f && maxDistance > 0 && Contains(origin) && Contains(origin + direction / length * maxDistance);
  // Beyond the box an ungathered body could be in the way, so the cautious answer is true.
  if (!inside) return true;
  return world_->RayMeetsAny(bodyCandidates_, origin, direction, maxDistance, layerMask_, ignore_);
}

}  // namespace engine
