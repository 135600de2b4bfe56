#pragma once
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>

#include "platform/physics/PhysicsProxy.h"

// Internal to the physics module: Bullet pieces the physics world is built from.
namespace engine {

class CollisionMatrix;

// What can move, of a world's collision objects: the bodies and the objects not made static
// (triggers carried by bodies), in the world's order, with their places in it. A static collider
// keeps its flags while it is in the world, so the hundreds of them need no look each step.
struct Movers {
  btAlignedObjectArray<btCollisionObject*> objects;
  btAlignedObjectArray<int> places;  // in the world's array of collision objects
};

// Bullet's island manager, visiting only what can move: a static collider is never part of an
// island (its island tag stays -1 and its companion id negative from its making), so Bullet's walk
// over every object each step only wrote the same values into them again. The moving objects are
// visited in the world's order, so the islands are numbered as Bullet's own walk numbers them.
class IslandManager final : public btSimulationIslandManager {
 public:
  explicit IslandManager(const std::function<const Movers&()>& movers) : movers_(movers) {}
  void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
  void storeIslandActivationState(btCollisionWorld* world) override;

 private:
  std::function<const Movers&()> movers_;
};

// Bullet's discrete world with two hooks inside its step.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* configuration);
  ~DynamicsWorld() override;

  std::function<void()> beforeSolve;      // contacts are found, velocities not yet corrected by them
  std::function<void()> beforeIntegrate;  // velocities are final, poses not yet moved
  uint32_t groundLayers = 0;              // sweeps pass the static colliders on these layers

  void solveConstraints(btContactSolverInfo& solverInfo) override;
  void addCollisionObject(btCollisionObject* object, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* object) override;
  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
  // A static collision object was moved: the sweeps' list of walls is made again.
  void StaticsMoved() { wallsDirty_ = true; }
  // Static objects keep the bounds they were placed with (the physics world updates them
  // when one is moved); refreshing them every step would only churn the broadphase.
  void updateAabbs() override;
  void saveKinematicState(btScalar timeStep) override;
  void createPredictiveContacts(btScalar timeStep) override;

 protected:
  void integrateTransforms(btScalar timeStep) override;

 private:
  struct Clamp {
    btRigidBody* body;
    btTransform pose;
  };
  // Bullet sweeps only convex bodies; ours are compounds, so fast ones with continuous
  // collision are swept here, part by part.
  void FindContinuousClamps(btScalar timeStep);
  btScalar SweptFraction(btRigidBody& body, const btTransform& predicted);
  void Sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
             ConvexResultCallback& callback);
  void RebuildWalls();
  void MembersChanged();
  const Movers& CurrentMovers();
  btAlignedObjectArray<Clamp> clamps_;
  // What a sweep can stop at, apart from the moving bodies: the static solids that are not
  // ground, in a tree of their own. The road and terrain pieces, which every bike overlaps,
  // stay out of the sweeps' walk.
  btDbvt walls_;
  bool wallsDirty_ = true;
  int movingSolidsBesideBodies_ = 0;  // with any, sweeps walk the whole broadphase
  btAlignedObjectArray<btCollisionObject*> candidates_;
  btManifoldArray manifolds_;  // reused by the sweeps
  Movers movers_;
  bool moversDirty_ = true;
  std::unique_ptr<IslandManager> islands_;
};

// Finds the contacts of each overlapping pair, but none between a body standing on its
// wheels (or a trigger it carries) and the static ground: the wheels carry it there, and
// its hull is clear of the ground unless a wheel has lost it.
class CollisionDispatcher final : public btCollisionDispatcher {
 public:
  explicit CollisionDispatcher(btCollisionConfiguration* configuration);
  uint32_t groundLayers = 0;

 private:
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  btManifoldArray manifolds_;  // reused by each pair's look
};

// Whether a collision object is a static solid on one of the layers (a trigger is never ground).
bool IsGround(const btCollisionObject& object, uint32_t groundLayers);

// Whether two of our collision objects may touch at all: never parts of one body,
// never two things that cannot move, never layers the matrix keeps apart, and
// solid pairs only when one side is dynamic.
bool PairMayTouch(const PhysicsProxy& a, const PhysicsProxy& b, const CollisionMatrix& matrix);

class LayerFilter final : public btOverlapFilterCallback {
 public:
  explicit LayerFilter(const CollisionMatrix& matrix) : matrix_(matrix) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

 private:
  const CollisionMatrix& matrix_;
};

// Two touching colliders grip and bounce with the average of their materials.
void InstallMaterialCombiner();

}  // namespace engine
