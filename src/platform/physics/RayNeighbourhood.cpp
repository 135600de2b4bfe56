#include "platform/physics/RayNeighbourhood.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

void RayNeighbourhood::SetBox(const glm::vec3& centre, float radius, uint32_t layerMask, const RigidBody* ignore) {
  // A centimetre more, so that rounding never puts the end of a ray of `radius` outside.
  constexpr float kSlack = 0.01f;
  world_ = &PhysicsWorld::Current();
  min_ = centre - glm::vec3(radius + kSlack);
  max_ = centre + glm::vec3(radius + kSlack);
  layerMask_ = layerMask;
  ignore_ = ignore;
}

void RayNeighbourhood::GatherBodies(const glm::vec3& centre, float radius, uint32_t layerMask,
                                    const RigidBody* ignore) {
  SetBox(centre, radius, layerMask, ignore);
  candidates_.clear();
  bodiesOnly_ = true;
  world_->GatherRayBodies(*this);
}

void RayNeighbourhood::Gather(const glm::vec3& centre, float radius, uint32_t layerMask, const RigidBody* ignore) {
  SetBox(centre, radius, layerMask, ignore);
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
  float length = glm::length(direction);
  bool inside =
      length > 1e-6f && maxDistance > 0 && Contains(origin) && Contains(origin + direction / length * maxDistance);
  if (!inside || bodiesOnly_) return world_->CastRay(origin, direction, maxDistance, layerMask_, ignore_, hit);
  // Far from barriers a feeler has only the gathered colliders to meet, often none at all.
  if (meshesLeftOut_ && !meshesNear_) {
    if (candidates_.empty()) {
      hit = RayHit{};
      return false;
    }
    return world_->CastRayAmong(candidates_, origin, direction, maxDistance, layerMask_, ignore_, hit);
  }
  if (meshesLeftOut_) return world_->CastRayNear(candidates_, origin, direction, maxDistance, layerMask_, ignore_, hit);
  return world_->CastRayAmong(candidates_, origin, direction, maxDistance, layerMask_, ignore_, hit);
}

bool RayNeighbourhood::HoldsBodies() const { return !bodyCandidates_.empty(); }

bool RayNeighbourhood::MayMeetBody(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) const {
  if (!world_ || bodyCandidates_.empty()) return false;
  float length = glm::length(direction);
  bool inside =
      length > 1e-6f && maxDistance > 0 && Contains(origin) && Contains(origin + direction / length * maxDistance);
  if (!inside) return true;
  RayHit hit;
  return world_->CastRayAmong(bodyCandidates_, origin, direction, maxDistance, layerMask_, ignore_, hit);
}

}  // namespace engine
