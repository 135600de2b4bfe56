#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/EngineSystem.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RayHit.h"

class btBroadphaseInterface;
class btCollisionObject;
class btCollisionDispatcher;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btSequentialImpulseConstraintSolver;

namespace engine {

class Collider;
class CollisionDispatcher;
class DynamicsWorld;
class LayerFilter;
class Node;
class PhysicsWheel;
class RayNeighbourhood;
class RigidBody;
class StaticColliderGrid;

// The engine's physics: one Bullet world per engine, stepped once per fixed step
// (after every component's fixed-step hook), then trigger and collision events are
// delivered. Bodies, colliders and wheels join it while they are enabled.
class PhysicsWorld final : public EngineSystem {
 public:
  PhysicsWorld();  // reads assets/settings/physics.json
  ~PhysicsWorld() override;
  static PhysicsWorld& Current();
  // The current engine's world; null when there is no engine or it has no physics.
  static PhysicsWorld* Existing();

  glm::vec3 gravity() const { return settings_.gravity; }
  void SetGravity(const glm::vec3& gravity);
  const CollisionMatrix& collisionMatrix() const { return settings_.matrix; }
  // Takes effect in the next step.
  void SetLayersCollide(int a, int b, bool collide);
  // Every layer.
  static uint32_t DefaultRayLayers();

  // The closest solid collider on a layer of the mask along the ray; trigger
  // volumes are never hit. A body's solid colliders count on its own object's layer.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask, RayHit& hit);

  void AfterFixedStep(float dt) override;

  // Wiring used by the physics components.
  void Add(RigidBody& body);
  void Remove(RigidBody& body);
  void Refresh(RigidBody& body);
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Reshape(Collider& collider);
  void Add(PhysicsWheel& wheel);
  void Remove(PhysicsWheel& wheel);
  // A ray for use inside the step (wheels): it leaves the set-up alone and skips one body.
  bool CastRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
               const RigidBody* ignore, RayHit& hit) const;
  // The same ray over colliders gathered beforehand (RayNeighbourhood): those alone, or
  // those and the static meshes under the ray (when they were gathered without them).
  bool CastRayAmong(const std::vector<const btCollisionObject*>& candidates, const glm::vec3& origin,
                    const glm::vec3& direction, float maxDistance, uint32_t layerMask, const RigidBody* ignore,
                    RayHit& hit) const;
  // Whether the ray meets any of the candidates at all: the search stops at the first hit.
  bool RayMeetsAny(const std::vector<const btCollisionObject*>& candidates, const glm::vec3& origin,
                   const glm::vec3& direction, float maxDistance, uint32_t layerMask, const RigidBody* ignore) const;
  bool CastRayNear(const std::vector<const btCollisionObject*>& candidates, const glm::vec3& origin,
                   const glm::vec3& direction, float maxDistance, uint32_t layerMask, const RigidBody* ignore,
                   RayHit& hit) const;
  // The longest reach of a ray; a longer one is cut there.
  static constexpr float kFarthestRay = 100000.0f;
  // One of those two for a ray whose end the caller worked out as a cast works it out,
  // origin + direction / |direction| * reach, with 0 < reach <= kFarthestRay.
  bool CastSegmentAmong(const std::vector<const btCollisionObject*>& candidates, bool withMeshes,
                        const glm::vec3& origin, const glm::vec3& end, float reach, uint32_t layerMask,
                        const RigidBody* ignore, RayHit& hit) const;
  // The colliders whose bounds overlap the neighbourhood's box; the static meshes are left
  // out when the grid of static colliders covers the box (the neighbourhood then says so).
  void GatherRayCandidates(RayNeighbourhood& neighbourhood) const;
  // The bodies among them alone (into the neighbourhood's body candidates).
  void GatherRayBodies(RayNeighbourhood& neighbourhood) const;

 private:
  // Where a ray looks: the whole world, the listed colliders only, or those and the static
  // meshes under the ray.
  enum class Search { World, Listed, ListedAndMeshes };
  bool Cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
            const RigidBody* ignore, Search search, const std::vector<const btCollisionObject*>* candidates,
            RayHit& hit) const;
  bool CastSegment(const glm::vec3& origin, const glm::vec3& end, float reach, uint32_t layerMask,
                   const RigidBody* ignore, Search search, const std::vector<const btCollisionObject*>* candidates,
                   RayHit& hit) const;
  const StaticColliderGrid& RayGrid() const;
  // What a ray or box query within these bounds may meet, the static meshes aside: the static
  // colliders in the grid's cells under them and the bodies, those a query of the mask
  // accepts. False when the bounds are too wide for the grid.
  bool GatherNear(const glm::vec3& min, const glm::vec3& max, uint32_t layerMask, const RigidBody* ignore,
                  std::vector<const btCollisionObject*>& into) const;

  // Bringing Bullet up to date with the scene.
  void Sync();
  void RebuildStructure();
  void RebuildBody(RigidBody& body);
  void RebuildActions();
  void SortWriteOrder();
  void RefreshLayers();
  void ReAdd(Collider& collider);
  void PullNodePoses();
  void PullStaticPoses();
  void PullStaticPose(Collider& collider);
  bool SolidFramesChanged(RigidBody& body);
  static bool FrameOnBodyMayHaveChanged(Collider& collider, const RigidBody& body);
  void MoveTriggers(RigidBody& body);
  RigidBody* FindOwningBody(const Node& node) const;

  // Placing colliders.
  bool Place(Collider& collider);
  RigidBody* Unplace(Collider& collider);
  void BuildShape(Collider& collider, const glm::vec3& scale, bool moving);
  void PlaceObject(Collider& collider);
  void PlacePieces(Collider& collider);
  static std::vector<btCollisionObject*> WorldObjectsOf(Collider& collider);
  void TakeOut(RigidBody& body);
  void WakeNeighbours(btCollisionObject& object);
  void DetachWheel(PhysicsWheel& wheel);

  // Inside and after the step.
  // Wheels push their bodies, then the bodies' velocities are noted for collision events.
  void BeforeSolve();
  void EnforceLimits();
  void NoteBodiesOnWheels();
  void PushPoses();
  void DeliverEvents();
  template <class Event, class Hook>
  void Send(const Event& event, Hook hook);

  PhysicsSettings settings_;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<CollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<LayerFilter> filter_;
  std::unique_ptr<DynamicsWorld> world_;

  std::vector<RigidBody*> bodies_;      // in the order they joined
  std::vector<RigidBody*> writeOrder_;  // parents before children
  std::vector<Collider*> colliders_;
  std::vector<PhysicsWheel*> wheels_;
  std::vector<std::unique_ptr<btCollisionShape>> retired_;  // shapes replaced while a rebuild runs
  // Static colliders for short rays; sorted again once a static collider comes, goes or moves.
  std::unique_ptr<StaticColliderGrid> rayGrid_;
  mutable bool rayGridDirty_ = true;
  mutable std::vector<const btCollisionObject*> rayCandidates_;
  ContactTracker tracker_;
  std::vector<TriggerContact> pendingTriggers_;
  std::vector<CollisionContact> pendingCollisions_;
  bool structureDirty_ = false;
  bool staticPosesStale_ = true;         // a collider placed since the last look at the static poses
  uint64_t watchedPoseChangesSeen_ = 0;  // Node::WatchedPoseChanges() at that look
  bool matrixChanged_ = false;
  uint64_t layerChangesSeen_ = 0;  // SceneObject::LayerChanges() at the last look over the layers
};

}  // namespace engine
