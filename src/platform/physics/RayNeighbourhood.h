#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/RayHit.h"

class btCollisionObject;

namespace engine {

class PhysicsWorld;
class RigidBody;

// The solid colliders around a point, looked up once for several short rays cast from
// there (a driver's feelers, a rider looking for someone to follow). Each ray gives
// exactly the hit PhysicsWorld::CastRay gives, as long as the world does not move in
// between; a ray that leaves the neighbourhood is cast in the whole world.
class RayNeighbourhood {
 public:
  // Colliders on layers of the mask within `radius` of `centre`, never `ignore`'s own.
  void Gather(const glm::vec3& centre, float radius, uint32_t layerMask, const RigidBody* ignore);
  // The same for the box from min to max: the box around the rays themselves holds fewer
  // colliders than the cube around their common reach.
  void GatherIn(const glm::vec3& min, const glm::vec3& max, uint32_t layerMask, const RigidBody* ignore);
  // Only the colliders that move with a rigid body: enough for MayMeetBody, far cheaper than
  // Gather when no vehicle is near. A ray cast after it alone goes through the whole world.
  void GatherBodies(const glm::vec3& centre, float radius, uint32_t layerMask, const RigidBody* ignore);
  void GatherBodiesIn(const glm::vec3& min, const glm::vec3& max, uint32_t layerMask, const RigidBody* ignore);
  bool CastRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RayHit& hit) const;

  // A fan of rays from one point (a driver's feelers): each ray's end is worked out once, as
  // a cast works it out, the box around the point and the ends gathered as GatherIn does,
  // and each ray then cast in it without asking again whether it lies inside. Each gives
  // exactly the hit CastRay gives after GatherIn of that box.
  struct FanRay {
    glm::vec3 direction{0.0f};
    float length = 0;
  };
  void GatherFan(const glm::vec3& origin, const FanRay* rays, size_t count, uint32_t layerMask,
                 const RigidBody* ignore);
  bool CastFanRay(size_t index, RayHit& hit) const;
  // Whether any collider found moves with a rigid body (a vehicle, say).
  bool HoldsBodies() const;
  // False only when the ray surely meets no collider that moves with a rigid body: a test
  // over those alone, far cheaper than the whole ray when only a vehicle's hit matters.
  bool MayMeetBody(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) const;

 private:
  friend class PhysicsWorld;
  bool Contains(const glm::vec3& point) const;
  void SetBox(const glm::vec3& min, const glm::vec3& max, uint32_t layerMask, const RigidBody* ignore);

  const PhysicsWorld* world_ = nullptr;
  glm::vec3 min_{0.0f};
  glm::vec3 max_{0.0f};
  uint32_t layerMask_ = 0;
  const RigidBody* ignore_ = nullptr;
  std::vector<const btCollisionObject*> candidates_;
  bool bodiesOnly_ = false;     // gathered by GatherBodies: candidates_ is empty
  bool meshesLeftOut_ = false;  // the static meshes are met through the world's grid instead
  bool meshesNear_ = true;      // with them left out: whether the grid holds any of the mask's triangles in the box
  std::vector<const btCollisionObject*> bodyCandidates_;  // those of the candidates that move with a body
  // The fan gathered last: its point and, for each ray, where it ends and whether it surely
  // lies inside the box (a finite ray of some length within the farthest reach).
  struct FanEnd {
    FanRay ray;
    glm::vec3 end{0.0f};
    bool inside = false;
  };
  glm::vec3 fanOrigin_{0.0f};
  std::vector<FanEnd> fan_;
};

}  // namespace engine
