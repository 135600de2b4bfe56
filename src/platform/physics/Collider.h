#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/ShapeFrame.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class RigidBody;

// The base of every collider. A collider moves with the nearest rigid body on its
// object or above it (the body is made of all of them); without one it is static.
// A trigger only reports what enters it and never pushes anything. The solid
// colliders of a body collide on the layer of the body's object; static colliders
// and triggers on their own object's layer.
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;
  static void Describe(Fields& fields);

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  const PhysicsMaterial& material() const { return material_; }
  void SetMaterial(const PhysicsMaterial& material) { material_ = material; }
  // The shape's centre in the object's own space.
  const glm::vec3& center() const { return center_; }
  void SetCenter(const glm::vec3& center);
  // The body this collider moves with; null while static (or not in the world).
  RigidBody* body() const { return body_; }

  void OnEnable() override;
  void OnDisable() override;

  // The mesh triangle a ray met: `piece` is the part of the shape it met (-1 for a shape in
  // one part), `triangle` the triangle within that part. -1 for shapes without triangles.
  virtual int TriangleOf(int piece, int triangle) const;
  // Whether the static shape is a compound whose children are placed in the world each on
  // its own, so that the broadphase sorts them out one by one.
  virtual bool PlacedInPieces() const { return false; }

 protected:
  // The shape centred on the collider's origin, sized for that scale; `moving` when
  // it will move with a body. Null (after an error line) when the data makes none.
  virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool moving) = 0;
  // Subclasses call this when a value that shapes the collider changes.
  void ShapeChanged();
  // Frees the Bullet shape now; subclasses whose shape borrows their data call it first thing when destroyed.
  void ReleaseShape();

  // Where the shape's own centre lies from the collider's origin, in the object's
  // rotated but scaled space; shapes that Bullet centres elsewhere set it in CreateShape.
  glm::vec3 shapeOffset_{0.0f};

 private:
  friend class PhysicsWorld;
  friend class RigidBody;

  // Where the physics world put the collider.
  enum class Placement { None, Static, Trigger, BodySolid };

  bool isTrigger_ = false;
  PhysicsMaterial material_;
  glm::vec3 center_{0.0f};

  // Kept by the physics world.
  RigidBody* body_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // its own collision object when static or a trigger
  // When placed in pieces: one collision object per child of the shape, in its place (object_ stays out).
  std::vector<std::unique_ptr<btCollisionObject>> pieces_;
  PhysicsProxy proxy_;
  ShapeFrame frame_;  // in its body's node frame, or in the world when static
  // Under a body: what frame_ was last worked out from (see PhysicsWorld::FrameOnBodyMayHaveChanged).
  struct FrameSource {
    const RigidBody* body = nullptr;
    uint64_t newestLocalPose = 0;  // the newest local pose from the collider's node up to the body's
    glm::vec3 bodyScale{0.0f};
  };
  FrameSource frameSource_;
  glm::vec3 shapeScale_{1.0f};
  bool shapeMoving_ = false;
  uint64_t poseVersion_ = 0;
  Placement placement_ = Placement::None;
  bool registered_ = false;
  bool shapeDirty_ = true;
};

}  // namespace engine
