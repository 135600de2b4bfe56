#pragma once
#include <cstdint>
#include <vector>

#include <LinearMath/btTransform.h>

class btBroadphaseInterface;
class btCollisionObject;
class btCollisionShape;

// Internal to the physics module: the ray behind ray casts and wheels.
namespace engine {

class RigidBody;
class StaticColliderGrid;

// The closest solid hit along a ray over our collision objects: only layers in the
// mask, never triggers, optionally skipping one body. Boxes and spheres are met
// exactly (Bullet's own convex ray test strays by centimetres on large boxes);
// meshes and other shapes go through Bullet's tests.
class RayQuery {
 public:
  RayQuery(const btVector3& from, const btVector3& to, uint32_t layerMask, const RigidBody* ignore);
  void Run(btBroadphaseInterface& broadphase);
  // The same search over candidates gathered beforehand (every collider the ray could meet
  // must be among them): those whose bounds the ray crosses are tested, unless the grid
  // tells that the ray, up to the closest hit so far, surely misses them.
  void RunOn(const std::vector<const btCollisionObject*>& candidates, const StaticColliderGrid* grid = nullptr);
  // Whether a ray of this mask, skipping that body, may hit the object at all.
  static bool Accepts(const btCollisionObject& candidate, uint32_t layerMask, const RigidBody* ignore);

  bool hasHit() const { return object != nullptr; }
  // Keeps a hit if it is the closest so far.
  // `child` is the compound's child met (-1 for a shape in one part), `triangle` the
  // triangle of a mesh met (-1 for other shapes).
  void Record(const btCollisionObject& hitObject, float hitFraction, const btVector3& hitNormal, int child,
              int triangle = -1);

  // Set when only whether the ray hits anything matters: the search ends at the first hit.
  bool firstHitEnds = false;

  float fraction = 1;         // along from..to
  btVector3 normal{0, 0, 0};  // world space, facing the ray
  const btCollisionObject* object = nullptr;
  int shapeIndex = -1;  // a compound's child, or a mesh's triangle
  int child = -1;       // the compound's child met, -1 for a shape in one part
  int triangle = -1;    // the triangle met within that child's mesh, -1 for other shapes

 private:
  class Gatherer;
  bool Accepts(const btCollisionObject& candidate) const { return Accepts(candidate, layerMask_, ignore_); }
  bool CrossesBounds(const btCollisionObject& candidate) const;
  void TestObject(const btCollisionObject& candidate);
  void TestShape(const btCollisionObject& candidate, const btCollisionShape& shape, const btTransform& place,
                 int child);
  void TestBox(const btCollisionObject& candidate, const btVector3& halfExtents, const btTransform& place, int child);
  void TestSphere(const btCollisionObject& candidate, float radius, const btTransform& place, int child);

  btVector3 from_;
  btVector3 to_;
  // The ray as the broadphase walks it.
  btVector3 directionInverse_;
  unsigned int signs_[3];
  btScalar lambdaMax_;
  uint32_t layerMask_;
  const RigidBody* ignore_;
};

}  // namespace engine
