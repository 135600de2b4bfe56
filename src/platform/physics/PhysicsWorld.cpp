/*
 * Runs the Bullet simulation for the engine's bodies, colliders and wheels and keeps it in
 * agreement with the scene's nodes. Components register here and mark the structure dirty; Sync
 * later finds the body that owns each collider and wheel, builds shapes and fills the Bullet
 * world. Solid colliders under a body become part of that body's shape, while static colliders and
 * triggers get collision objects of their own. A fixed step syncs, simulates, writes poses back to
 * the nodes and then delivers the contact events. Rays run through a lazily built grid of static
 * colliders, or through the broadphase where that grid does not reach.
 */
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/PhysicsWheel.h"
#include "platform/physics/RayNeighbourhood.h"
#include "platform/physics/RayQuery.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/StaticColliderGrid.h"
#include "platform/resources/AssetPaths.h"

namespace engine {

using bullet::ToBt;
using bullet::ToGlm;

namespace {

// Group and mask are the same for each object added, so they separate nothing; which pairs meet is
// left to the overlap filter callback set in the constructor.
constexpr int kAllGroups = btBroadphaseProxy::AllFilter;

// A collider's shape frame from its node's: moved to its centre and its shape's own offset.
ShapeFrame ColliderFrame(const ShapeFrame& nodeFrame, const glm::vec3& center, const glm::vec3& shapeOffset) {
  ShapeFrame frame = nodeFrame;
  // The centre goes through the node's whole frame, but the shape's offset is only rotated, with
  // no scale applied to it here.
  frame.position = nodeFrame.ToWorldPoint(center) + nodeFrame.rotation * shapeOffset;
  return frame;
}

// Scales that differ by less than 1e-5 on each axis count as equal, so rounding does not cause a
// shape to be rebuilt: 1.000001 keeps the shape made for 1, while 1.0001 does not.
bool SameScale(const glm::vec3& a, const glm::vec3& b) {
  glm::vec3 d = glm::abs(a - b);
  return d.x < 1e-5f && d.y < 1e-5f && d.z < 1e-5f;
}

// Exact, unlike SameScale: it decides whether a kept frame would come out identical, so even 0 and
// -0 count as different.
bool SameBits(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// A root node has depth 0. SortWriteOrder uses this to put parents before their children.
int DepthOf(const Node& node) {
  int depth = 0;
  for (const Node* n = node.parent(); n; n = n->parent()) ++depth;
  return depth;
}

}  // namespace

// Bullet's world keeps the raw pointers it is given here, so the configuration, dispatcher,
// broadphase, solver and filter must all outlive world_.
PhysicsWorld::PhysicsWorld() : settings_(PhysicsSettings::Load(AssetPaths::Resolve("settings/physics.json"))) {
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<CollisionDispatcher>(configuration_.get());
  dispatcher_->groundLayers = settings_.groundLayers;
  auto broadphase = std::make_unique<btDbvtBroadphase>();
  // Moving proxies meet the others once per step, tree against tree, instead of each one
  // walking both trees whenever it leaves its box.
  broadphase->m_deferedcollide = true;
  broadphase_ = std::move(broadphase);
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  filter_ = std::make_unique<LayerFilter>(settings_.matrix);
  world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), configuration_.get());
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Bullet then handles overlapping pairs in sorted order instead of the order its pair cache
  // happens to hold them, which helps equal scenes to run equally.
  world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
  world_->groundLayers = settings_.groundLayers;
  world_->setGravity(ToBt(settings_.gravity));
  // Both hooks capture this, so the object must stay at the address where it was built.
  world_->beforeSolve = [this] { BeforeSolve(); };
  world_->beforeIntegrate = [this] { EnforceLimits(); };
  rayGrid_ = std::make_unique<StaticColliderGrid>();
  InstallMaterialCombiner();
}

PhysicsWorld::~PhysicsWorld() {
  // Normally every component has left already; let go of any that have not.
  for (PhysicsWheel* wheel : wheels_) {
    DetachWheel(*wheel);
    wheel->registered_ = false;
    wheel->world_ = nullptr;
  }
  for (Collider* collider : colliders_) {
    Unplace(*collider);
    collider->registered_ = false;
    collider->body_ = nullptr;
  }
  for (RigidBody* body : bodies_) {
    // The body leaves the Bullet world before its shape is cleared, since the world must not hold
    // a body whose shape is gone.
    TakeOut(*body);
    body->ClearShape();
    body->registered_ = false;
  }
}

PhysicsWorld& PhysicsWorld::Current() { return Engine::Current().System<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::Existing() {
  return Engine::HasCurrent() ? Engine::Current().FindSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  settings_.gravity = gravity;
  world_->setGravity(ToBt(gravity));
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  settings_.matrix.Set(a, b, collide);
  // Pairs that already exist were filtered with the old matrix. The flag makes the next
  // RefreshLayers take the objects out and add them back, so that they are filtered again.
  matrixChanged_ = true;
}

uint32_t PhysicsWorld::DefaultRayLayers() { return 0xffffffffu; }

// ---- the step ------------------------------------------------------------------------------

void PhysicsWorld::AfterFixedStep(float dt) {
  // Brings in what code has done to nodes, layers and components since the last sync, so the step
  // starts from the scene as it now stands.
  Sync();
  // With zero substeps Bullet advances by exactly dt in one step, without gathering leftover time
  // or interpolating poses; the caller already supplies a fixed step.
  world_->stepSimulation(dt, 0, dt);
  NoteBodiesOnWheels();
  PushPoses();
  // Contacts are read after the poses are written, and events go out last, so a hook that looks at
  // a node sees where this step left it.
  tracker_.Update(*dispatcher_, pendingTriggers_, pendingCollisions_);
  DeliverEvents();
}

void PhysicsWorld::BeforeSolve() {
  // The pushes the wheels planned at the end of the previous step go in first, so the velocities
  // noted below already include them.
  for (PhysicsWheel* wheel : wheels_) {
    if (wheel->actionAdded_) wheel->ApplyPendingPush();
  }
  for (RigidBody* body : bodies_) {
    if (body->inWorld_) body->preSolveVelocity_ = ToGlm(body->bullet().getLinearVelocity());
  }
}

void PhysicsWorld::EnforceLimits() {
  for (RigidBody* body : bodies_) {
    // Sleeping bodies are passed over, as are kinematic ones, whose motion is not the solver's to
    // decide.
    if (body->inWorld_ && !body->isKinematic_ && body->bullet().isActive()) body->EnforceLimits();
  }
}

// Read by the next step's contacts: the wheels find the ground at the end of a step.
void PhysicsWorld::NoteBodiesOnWheels() {
  // Starts from "has wheels at all" and lets a single airborne wheel take it back: four wheels
  // with one in the air gives false, and so does a body without wheels.
  for (RigidBody* body : bodies_) body->proxy_.onWheels = body->wheelCount_ > 0;
  for (PhysicsWheel* wheel : wheels_) {
    if (wheel->body_ && !wheel->isGrounded()) wheel->body_->proxy_.onWheels = false;
  }
  for (RigidBody* body : bodies_) {
    // A trigger on a body has its own proxy, so the body's answer is copied into it.
    for (Collider* trigger : body->triggers_) trigger->proxy_.onWheels = body->proxy_.onWheels;
  }
}

void PhysicsWorld::PushPoses() {
  // Parents come first. Were a child body written before its parent, the parent's move would then
  // carry the child's node away from its simulated place.
  for (RigidBody* body : writeOrder_) {
    if (!body->inWorld_ || body->IsSleeping()) continue;
    body->WritePoseToNode();
    MoveTriggers(*body);
  }
}

// ---- events ----------------------------------------------------------------------------------

template <class Event, class Hook>
void PhysicsWorld::Send(const Event& event, Hook hook) {
  // The collider's own object hears the event first, then the object of its body. When both are
  // one object it is listed once, so its components do not hear the event twice.
  SceneObject* receivers[2] = {&event.collider->object(), nullptr};
  if (RigidBody* body = event.collider->body(); body && &body->object() != receivers[0]) {
    receivers[1] = &body->object();
  }
  for (SceneObject* receiver : receivers) {
    if (!receiver) continue;
    const auto& components = receiver->components();
    // Goes by index and asks for the size each round, because a hook may add components to the
    // object while it is being walked.
    for (size_t i = 0; i < components.size(); ++i) {
      Component* component = components[i].get();
      if (component->isLive() && !component->destroyRequested()) hook(*component, event);
    }
  }
}

void PhysicsWorld::DeliverEvents() {
  // The lists are taken over before any hook runs, so whatever a hook causes to be queued waits
  // for the next delivery. The explicit clear is there because a moved-from container may still
  // hold something.
  auto triggers = std::move(pendingTriggers_);
  auto collisions = std::move(pendingCollisions_);
  pendingTriggers_.clear();
  pendingCollisions_.clear();
  auto onTrigger = [](Component& c, const TriggerEvent& e) { c.OnTriggerEntered(e); };
  auto onCollision = [](Component& c, const CollisionEvent& e) { c.OnCollisionEntered(e); };
  for (const TriggerContact& contact : triggers) {
    // The references are resolved only when their turn comes, after earlier hooks have run. A
    // contact that has lost either collider is dropped for both sides.
    Collider* a = contact.a.Get();
    Collider* b = contact.b.Get();
    if (!a || !b) continue;
    Send(TriggerEvent{a, b}, onTrigger);
    Send(TriggerEvent{b, a}, onTrigger);
  }
  for (CollisionContact& contact : collisions) {
    Collider* a = contact.a.Get();
    Collider* b = contact.b.Get();
    if (!a || !b) continue;
    // Each side gets its own copy of the contact, seen from itself: a relative velocity of (2, 0,
    // 0) for a is (-2, 0, 0) for b, and the normals below are turned round in the same way.
    CollisionEvent forA{a, b, contact.points, contact.relativeVelocity};
    CollisionEvent forB{b, a, contact.points, -contact.relativeVelocity};
    for (ContactPoint& point : forA.contacts) {
      point.thisCollider = a;
      point.otherCollider = b;
    }
    for (ContactPoint& point : forB.contacts) {
      point.normal = -point.normal;
      point.thisCollider = b;
      point.otherCollider = a;
    }
    Send(forA, onCollision);
    Send(forB, onCollision);
  }
}

// ---- rays ---------------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                           RayHit& hit) {
  // Lets the ray see nodes moved since the last step. CastRay leaves this out because wheels call
  // it from inside the step, where rebuilding the structure would change the world under the
  // simulation.
  Sync();
  return CastRay(origin, direction, maxDistance, layerMask, nullptr, hit);
}

bool PhysicsWorld::CastRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                           const RigidBody* ignore, RayHit& hit) const {
  return Cast(origin, direction, maxDistance, layerMask, ignore, Search::World, nullptr, hit);
}

bool PhysicsWorld::CastRayAmong(const std::vector<const btCollisionObject*>& candidates, const glm::vec3& origin,
                                const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                                const RigidBody* ignore, RayHit& hit) const {
  return Cast(origin, direction, maxDistance, layerMask, ignore, Search::Listed, &candidates, hit);
}

bool PhysicsWorld::RayMeetsAny(const std::vector<const btCollisionObject*>& candidates, const glm::vec3& origin,
                               const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                               const RigidBody* ignore) const {
  float length = glm::length(direction);
  // Written as negated comparisons so that a NaN length or distance is refused too.
  if (!(length > 1e-6f) || !(maxDistance > 0)) return false;
  float reach = std::min(maxDistance, kFarthestRay);
  RayQuery query(ToBt(origin), ToBt(origin + direction / length * reach), layerMask, ignore);
  // Any hit answers the question, so the search may stop at the first one without looking for the
  // nearest.
  query.firstHitEnds = true;
  query.RunOn(candidates);
  return query.hasHit();
}

bool PhysicsWorld::CastRayNear(const std::vector<const btCollisionObject*>& candidates, const glm::vec3& origin,
                               const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                               const RigidBody* ignore, RayHit& hit) const {
  return Cast(origin, direction, maxDistance, layerMask, ignore, Search::ListedAndMeshes, &candidates, hit);
}

bool PhysicsWorld::Cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                        const RigidBody* ignore, Search search, const std::vector<const btCollisionObject*>* candidates,
                        RayHit& hit) const {
  float length = glm::length(direction);
  // A direction of almost no length cannot be normalised. The ray then counts as a miss, and hit
  // is emptied so that no earlier result remains in it.
  if (!(length > 1e-6f) || !(maxDistance > 0)) {
    hit = RayHit{};
    return false;
  }
  // The cap keeps the end point finite when the caller asks for an unlimited distance. The
  // direction need not be a unit vector: (0, 0, 2) with a distance of 10 ends 10 units away, not
  // 20.
  float reach = std::min(maxDistance, kFarthestRay);
  return CastSegment(origin, origin + direction / length * reach, reach, layerMask, ignore, search, candidates, hit);
}

bool PhysicsWorld::CastSegmentAmong(const std::vector<const btCollisionObject*>& candidates, bool withMeshes,
                                    const glm::vec3& origin, const glm::vec3& end, float reach, uint32_t layerMask,
                                    const RigidBody* ignore, RayHit& hit) const {
  return CastSegment(origin, end, reach, layerMask, ignore, withMeshes ? Search::ListedAndMeshes : Search::Listed,
                     &candidates, hit);
}

bool PhysicsWorld::CastSegment(const glm::vec3& origin, const glm::vec3& end, float reach, uint32_t layerMask,
                               const RigidBody* ignore, Search search,
                               const std::vector<const btCollisionObject*>* candidates, RayHit& hit) const {
  // Cleared up front, so each return of false below leaves an empty hit.
  hit = RayHit{};
  btVector3 from = ToBt(origin);
  btVector3 to = ToBt(end);
  RayQuery query(from, to, layerMask, ignore);
  // A search of the world becomes the cheaper search of grid and list when the grid covers the
  // ray's box. rayCandidates_ is scratch space overwritten by each such search, so two of them
  // must not run at the same time, even though the method is const.
  if (search == Search::World &&
      GatherNear(glm::min(origin, end), glm::max(origin, end), layerMask, ignore, rayCandidates_)) {
    search = Search::ListedAndMeshes;
    candidates = &rayCandidates_;
  }
  switch (search) {
    case Search::World:
      query.Run(*broadphase_);
      break;
    case Search::Listed:
      query.RunOn(*candidates);
      break;
    case Search::ListedAndMeshes:
      // The grid's triangles and the listed objects feed the same query, so a single hit comes out
      // of both.
      RayGrid().MeetTriangles(query, from, to, layerMask);
      query.RunOn(*candidates, &RayGrid());
      break;
  }
  if (!query.hasHit()) return false;
  Collider* collider = ColliderAt(query.object, query.shapeIndex);
  // A hit on an object with no collider behind it is reported as a miss.
  if (!collider) return false;
  hit.point = ToGlm(from.lerp(to, query.fraction));
  hit.normal = ToGlm(query.normal);
  // Holds only if reach is the distance from origin to end, which callers of CastSegmentAmong must
  // see to. With a reach of 20, a hit at fraction 0.25 lies 5 units away.
  hit.distance = query.fraction * reach;
  hit.collider = collider;
  hit.object = &collider->object();
  hit.rigidBody = collider->body_;
  // A static collider placed in pieces names the piece in each piece's user index.
  int piece = query.child >= 0 ? query.child : query.object->getUserIndex();
  hit.triangleIndex = collider->TriangleOf(piece, query.triangle);
  return true;
}

namespace {

// Collects what a ray of the neighbourhood's mask may hit, in the broadphase's order.
class NeighbourCollector final : public btBroadphaseAabbCallback {
 public:
  NeighbourCollector(std::vector<const btCollisionObject*>& into, uint32_t mask, const RigidBody* ignore)
      : into_(into), mask_(mask), ignore_(ignore) {}
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (RayQuery::Accepts(*object, mask_, ignore_)) into_.push_back(object);
    return true;
  }

 private:
  std::vector<const btCollisionObject*>& into_;
  uint32_t mask_;
  const RigidBody* ignore_;
};

}  // namespace

const StaticColliderGrid& PhysicsWorld::RayGrid() const {
  // Placing, removing, moving and relayering static colliders only set the flag, so many such
  // changes between two rays cost one build.
  if (rayGridDirty_) {
    rayGrid_->Build(world_->getCollisionObjectArray());
    rayGridDirty_ = false;
  }
  return *rayGrid_;
}

bool PhysicsWorld::GatherNear(const glm::vec3& min, const glm::vec3& max, uint32_t layerMask, const RigidBody* ignore,
                              std::vector<const btCollisionObject*>& into) const {
  // Returns false, with an empty list, when the box reaches outside the grid; the caller must then
  // ask the broadphase.
  const StaticColliderGrid& grid = RayGrid();
  into.clear();
  if (!grid.Covers(ToBt(min), ToBt(max))) return false;
  grid.Gather(ToBt(min), ToBt(max), into);
  std::erase_if(into, [&](const btCollisionObject* object) { return !RayQuery::Accepts(*object, layerMask, ignore); });
  // Bodies come from their own list, not from the grid. No box test is made here, so distant
  // bodies are included; GatherRayCandidates trims them afterwards.
  for (const RigidBody* body : bodies_) {
    if (body->inWorld_ && RayQuery::Accepts(body->bullet(), layerMask, ignore)) into.push_back(&body->bullet());
  }
  return true;
}

void PhysicsWorld::GatherRayCandidates(RayNeighbourhood& neighbourhood) const {
  auto& candidates = neighbourhood.candidates_;
  candidates.clear();
  btVector3 min = ToBt(neighbourhood.min_);
  btVector3 max = ToBt(neighbourhood.max_);
  // True means the list came from the grid, so later casts with it must also ask the grid for
  // triangles; false means the broadphase walk below supplied the list.
  neighbourhood.meshesLeftOut_ =
      GatherNear(neighbourhood.min_, neighbourhood.max_, neighbourhood.layerMask_, neighbourhood.ignore_, candidates);
  if (neighbourhood.meshesLeftOut_) {
    neighbourhood.meshesNear_ = RayGrid().HoldsTriangles(min, max, neighbourhood.layerMask_);
    // Exactly those the broadphase's box test would give: the bounds it holds overlap the box.
    std::erase_if(candidates, [&](const btCollisionObject* object) {
      const auto* proxy = static_cast<const btDbvtProxy*>(object->getBroadphaseHandle());
      return !proxy || !proxy->leaf || !Intersect(proxy->leaf->volume, btDbvtVolume::FromMM(min, max));
    });
    return;
  }
  NeighbourCollector collector(candidates, neighbourhood.layerMask_, neighbourhood.ignore_);
  broadphase_->aabbTest(min, max, collector);
}

void PhysicsWorld::GatherRayBodies(RayNeighbourhood& neighbourhood) const {
  // Lists the bodies alone, apart from the static colliders that GatherRayCandidates also gathers.
  auto& bodies = neighbourhood.bodyCandidates_;
  bodies.clear();
  btDbvtVolume box = btDbvtVolume::FromMM(ToBt(neighbourhood.min_), ToBt(neighbourhood.max_));
  for (const RigidBody* body : bodies_) {
    if (!body->inWorld_ || !RayQuery::Accepts(body->bullet(), neighbourhood.layerMask_, neighbourhood.ignore_))
      continue;
    const auto* proxy = static_cast<const btDbvtProxy*>(body->bullet().getBroadphaseHandle());
    // The leaf's volume is the one the broadphase holds, which may be larger than the shape's
    // exact bounds, so a body just outside the box can be listed as well.
    if (proxy && proxy->leaf && Intersect(proxy->leaf->volume, box)) bodies.push_back(&body->bullet());
  }
}

// ---- membership -----------------------------------------------------------------------------------

void PhysicsWorld::Add(RigidBody& body) {
  if (body.registered_) return;
  // Only registers the body. It enters the Bullet world at the next structure rebuild, once its
  // colliders are known.
  body.registered_ = true;
  body.dirty_ = true;
  bodies_.push_back(&body);
  structureDirty_ = true;
}

void PhysicsWorld::Remove(RigidBody& body) {
  if (!body.registered_) return;
  TakeOut(body);
  body.registered_ = false;
  std::erase(bodies_, &body);
  std::erase(writeOrder_, &body);
  // The body's colliders become unplaced and ownerless, and the rebuild finds each a new owner or
  // makes it static. Unplace must come before body_ is cleared, since it uses body_ to drop a
  // trigger from the body's list.
  for (Collider* collider : colliders_) {
    if (collider->body_ != &body) continue;
    Unplace(*collider);
    collider->body_ = nullptr;
  }
  body.ClearShape();
  body.triggers_.clear();
  // Detached at once, not at the next rebuild, because the body may be about to go while a wheel
  // still points at it.
  for (PhysicsWheel* wheel : wheels_) {
    if (wheel->body_ == &body) DetachWheel(*wheel);
  }
  structureDirty_ = true;
}

void PhysicsWorld::Refresh(RigidBody& body) {
  if (!body.inWorld_) return;
  // Must come before the removal: the neighbours are found through contact manifolds, and those go
  // when the body leaves the world.
  WakeNeighbours(body.bullet());
  world_->removeRigidBody(&body.bullet());
  body.proxy_.layer = body.collisionLayer();
  world_->addRigidBody(&body.bullet(), kAllGroups, kAllGroups);
}

void PhysicsWorld::Add(Collider& collider) {
  if (collider.registered_) return;
  collider.registered_ = true;
  colliders_.push_back(&collider);
  structureDirty_ = true;
}

void PhysicsWorld::Remove(Collider& collider) {
  if (!collider.registered_) return;
  // Gives back a body only when the collider was part of that body's solid shape. The collider's
  // placement is None from here on, so the rebuild below leaves it out.
  RigidBody* owner = Unplace(collider);
  collider.registered_ = false;
  std::erase(colliders_, &collider);
  tracker_.Forget(collider);
  // At once: the body must not keep a shape its collider may free.
  if (owner && owner->inWorld_) RebuildBody(*owner);
  collider.body_ = nullptr;
  structureDirty_ = true;
}

void PhysicsWorld::Reshape(Collider& collider) {
  // The mark also serves a collider that is not registered: its shape is built afresh when it is
  // next placed. A registered one stays out of the world until the structure rebuild requested
  // below.
  collider.shapeDirty_ = true;
  if (!collider.registered_) return;
  RigidBody* owner = Unplace(collider);
  if (owner && owner->inWorld_) RebuildBody(*owner);
  structureDirty_ = true;
}

void PhysicsWorld::Add(PhysicsWheel& wheel) {
  if (wheel.registered_) return;
  wheel.registered_ = true;
  wheels_.push_back(&wheel);
  structureDirty_ = true;
}

void PhysicsWorld::Remove(PhysicsWheel& wheel) {
  if (!wheel.registered_) return;
  DetachWheel(wheel);
  wheel.registered_ = false;
  std::erase(wheels_, &wheel);
  structureDirty_ = true;
}

void PhysicsWorld::DetachWheel(PhysicsWheel& wheel) {
  // The planned push is dropped with the action, so a push worked out for one body cannot land on
  // the next. The body's wheelCount_ is left alone; RebuildActions counts again from zero.
  if (wheel.actionAdded_) world_->removeAction(wheel.action());
  wheel.actionAdded_ = false;
  wheel.push_ = {};
  wheel.body_ = nullptr;
}

void PhysicsWorld::TakeOut(RigidBody& body) {
  if (body.inWorld_) {
    WakeNeighbours(body.bullet());
    world_->removeRigidBody(&body.bullet());
  }
  body.inWorld_ = false;
}

// Bodies asleep on something that goes away or changes must notice.
void PhysicsWorld::WakeNeighbours(btCollisionObject& object) {
  // Only objects sharing a contact manifold with this one are woken, so it has to be called while
  // the object is still in the world.
  object.activate(true);
  for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(i);
    const btCollisionObject* other = manifold->getBody0() == &object   ? manifold->getBody1()
                                     : manifold->getBody1() == &object ? manifold->getBody0()
                                                                       : nullptr;
    if (other) const_cast<btCollisionObject*>(other)->activate(true);
  }
}

// ---- structure --------------------------------------------------------------------------------------

void PhysicsWorld::Sync() {
  // Comes first because the two calls after it look only at bodies and colliders already in the
  // world.
  if (structureDirty_) RebuildStructure();
  RefreshLayers();
  PullNodePoses();
  // Pulling poses may find a changed scale, which unplaces the collider and marks the structure
  // dirty again. This second pass puts it back before a step or ray can miss it.
  if (structureDirty_) RebuildStructure();
}

RigidBody* PhysicsWorld::FindOwningBody(const Node& node) const {
  // Starts at the node itself and goes up, so the nearest body wins. A body that is not registered
  // is passed over, which hands its colliders to a body further up or makes them static.
  for (const Node* n = &node; n; n = n->parent()) {
    for (const auto& component : n->object().components()) {
      auto* body = dynamic_cast<RigidBody*>(component.get());
      if (body && body->registered_) return body;
    }
  }
  return nullptr;
}

void PhysicsWorld::RebuildStructure() {
  structureDirty_ = false;
  // Colliders placed below may not be watched yet, so the next PullStaticPoses has to look at them
  // even if no watched node has moved.
  staticPosesStale_ = true;
  for (Collider* collider : colliders_) {
    RigidBody* owner = FindOwningBody(collider->node());
    // A settled collider has the same owner, an unchanged shape and a place in the world. Only the
    // others are taken out and placed again.
    bool settled =
        owner == collider->body_ && !collider->shapeDirty_ && collider->placement_ != Collider::Placement::None;
    if (settled) continue;
    // For a solid collider moved from body A to body B, A is marked here and B inside Place, so
    // both are rebuilt.
    if (RigidBody* previous = Unplace(*collider)) previous->dirty_ = true;
    collider->body_ = owner;
    Place(*collider);
  }
  // Waits until all colliders have found their owners, so a body that gained or lost several is
  // rebuilt once.
  for (RigidBody* body : bodies_) {
    if (body->dirty_ || !body->inWorld_) RebuildBody(*body);
  }
  // Replaced shapes are freed only now, when the bodies that were built from them have been
  // rebuilt.
  retired_.clear();
  RebuildActions();
  SortWriteOrder();
}

void PhysicsWorld::RebuildBody(RigidBody& body) {
  TakeOut(body);
  std::vector<Collider*> solids;
  for (Collider* collider : colliders_) {
    if (collider->body_ == &body && collider->placement_ == Collider::Placement::BodySolid) solids.push_back(collider);
  }
  body.RebuildShape(std::move(solids));
  body.proxy_.layer = body.collisionLayer();
  body.ApplyActivation();
  world_->addRigidBody(&body.bullet(), kAllGroups, kAllGroups);
  body.inWorld_ = true;
  body.dirty_ = false;
  // Counts the node's present pose as seen, so the next PullNodePoses does not take it for a move
  // made by code.
  body.syncedVersion_ = body.node().poseVersion();
  MoveTriggers(body);
}

void PhysicsWorld::RebuildActions() {
  // Starts from nothing, so a wheel whose owner changed is not counted on two bodies.
  for (PhysicsWheel* wheel : wheels_) DetachWheel(*wheel);
  for (RigidBody* body : bodies_) body->wheelCount_ = 0;
  for (PhysicsWheel* wheel : wheels_) {
    wheel->body_ = FindOwningBody(wheel->node());
    if (!wheel->body_) continue;
    world_->addAction(wheel->action());
    wheel->actionAdded_ = true;
    // The wheels divide the body's weight by this count, so it must match the wheels whose actions
    // run.
    ++wheel->body_->wheelCount_;
  }
  // Repeated because RebuildBody ran it before the wheels were counted anew.
  for (RigidBody* body : bodies_) body->ApplyActivation();
}

void PhysicsWorld::SortWriteOrder() {
  for (RigidBody* body : bodies_) body->depth_ = DepthOf(body->node());
  writeOrder_ = bodies_;
  // Stable, so bodies at the same depth keep the order in which they registered.
  std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                   [](const RigidBody* a, const RigidBody* b) { return a->depth_ < b->depth_; });
}

// ---- placing colliders ---------------------------------------------------------------------------------

bool PhysicsWorld::Place(Collider& collider) {
  bool moving = collider.body_ != nullptr;
  // For a collider on a body the frame is relative to that body's node; for a static one it is in
  // world space. The rest of the placement code relies on this difference.
  ShapeFrame nodeFrame = ShapeFrame::Relative(collider.node(), moving ? &collider.body_->node() : nullptr);
  // A shape is made for one scale and for either moving or static use, so a change in either calls
  // for a new one. Otherwise the old shape is kept.
  if (collider.shapeDirty_ || !collider.shape_ || !SameScale(nodeFrame.scale, collider.shapeScale_) ||
      moving != collider.shapeMoving_) {
    BuildShape(collider, nodeFrame.scale, moving);
  }
  // Without a shape the placement stays None, so later structure rebuilds try this collider again.
  if (!collider.shape_) return false;
  collider.frame_ = ColliderFrame(nodeFrame, collider.center_, collider.shapeOffset_);
  // Forgets what the kept frame was worked out from, so the next check on the body works it out
  // anew.
  collider.frameSource_ = {};
  collider.poseVersion_ = collider.node().poseVersion();
  if (collider.isTrigger_ || !moving) {
    PlaceObject(collider);
  } else {
    collider.placement_ = Collider::Placement::BodySolid;
    // A solid collider gets no object of its own here; it takes effect when its body is rebuilt
    // from its list of solids.
    collider.body_->dirty_ = true;
  }
  return true;
}

void PhysicsWorld::BuildShape(Collider& collider, const glm::vec3& scale, bool moving) {
  // The body may still be built from the old shape, so it is set aside until RebuildStructure has
  // finished with the bodies.
  if (collider.shape_) retired_.push_back(std::move(collider.shape_));
  collider.pieces_.clear();
  collider.object_.reset();
  // Reset so that the old shape's offset does not carry over to the new one.
  collider.shapeOffset_ = glm::vec3(0.0f);
  collider.shape_ = collider.CreateShape(scale, moving);
  collider.shapeScale_ = scale;
  collider.shapeMoving_ = moving;
  collider.shapeDirty_ = false;
}

// A static collider or a trigger gets a collision object of its own.
void PhysicsWorld::PlaceObject(Collider& collider) {
  RigidBody* body = collider.body_;
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(collider.shape_.get());
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // Overlaps are still found, but nothing is pushed apart.
  if (collider.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  object->setCollisionFlags(flags);
  // Bullet skips a pair when neither object is active. Keeping the trigger awake lets it go on
  // meeting things that are at rest.
  if (body) object->forceActivationState(DISABLE_DEACTIVATION);
  PhysicsProxy::Kind kind = collider.isTrigger_
                                ? (body ? PhysicsProxy::Kind::BodyTrigger : PhysicsProxy::Kind::StaticTrigger)
                                : PhysicsProxy::Kind::StaticSolid;
  collider.proxy_ = {kind, &collider, body, collider.object().layer(), false};
  // Points into the collider itself, so the collider must outlive its objects in the world.
  object->setUserPointer(&collider.proxy_);
  const ShapeFrame& frame = collider.frame_;
  btTransform placed = ToBt(frame.position, frame.rotation);
  // The frame of a trigger on a body is relative to the body, hence the product; a static frame is
  // already in world space.
  object->setWorldTransform(body ? body->NodeTransform() * placed : placed);
  collider.object_ = std::move(object);
  collider.pieces_.clear();
  if (!body && !collider.isTrigger_ && collider.PlacedInPieces()) PlacePieces(collider);
  // When there are pieces, only they enter the world. object_ stays outside and carries the pose
  // and flags they are made from.
  for (btCollisionObject* placedObject : WorldObjectsOf(collider)) {
    world_->addCollisionObject(placedObject, kAllGroups, kAllGroups);
  }
  collider.placement_ = collider.isTrigger_ ? Collider::Placement::Trigger : Collider::Placement::Static;
  rayGridDirty_ = true;
  if (body) body->triggers_.push_back(&collider);
}

// Each child of the compound becomes a static collision object of its own, standing for
// the same collider; its user index says which child it is.
void PhysicsWorld::PlacePieces(Collider& collider) {
  auto* compound = static_cast<btCompoundShape*>(collider.shape_.get());
  const btTransform& place = collider.object_->getWorldTransform();
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    auto piece = std::make_unique<btCollisionObject>();
    piece->setCollisionShape(compound->getChildShape(i));
    piece->setCollisionFlags(collider.object_->getCollisionFlags());
    piece->setUserPointer(&collider.proxy_);
    piece->setUserIndex(i);
    // In an unrotated collider at (10, 0, 0), child 3 with its place at (1, 0, 0) goes to (11, 0,
    // 0) and carries index 3, by which a ray hit later names it.
    piece->setWorldTransform(place * compound->getChildTransform(i));
    collider.pieces_.push_back(std::move(piece));
  }
}

std::vector<btCollisionObject*> PhysicsWorld::WorldObjectsOf(Collider& collider) {
  std::vector<btCollisionObject*> objects;
  // Pieces stand in for object_, so the two are not returned together.
  if (collider.pieces_.empty()) {
    if (collider.object_) objects.push_back(collider.object_.get());
    return objects;
  }
  for (const auto& piece : collider.pieces_) objects.push_back(piece.get());
  return objects;
}

RigidBody* PhysicsWorld::Unplace(Collider& collider) {
  RigidBody* owner = nullptr;
  switch (collider.placement_) {
    case Collider::Placement::Static:
    case Collider::Placement::Trigger:
      for (btCollisionObject* placed : WorldObjectsOf(collider)) {
        WakeNeighbours(*placed);
        world_->removeCollisionObject(placed);
      }
      rayGridDirty_ = true;
      if (collider.body_) std::erase(collider.body_->triggers_, &collider);
      break;
    case Collider::Placement::BodySolid:
      // The shape is still inside the body at this point. The owner is returned so that the caller
      // can rebuild the body or mark it dirty.
      owner = collider.body_;
      break;
    case Collider::Placement::None:
      break;
  }
  collider.placement_ = Collider::Placement::None;
  return owner;
}

// ---- keeping poses and layers in step ---------------------------------------------------------------------

// Runs at every sync: with no layer changed anywhere since the last look, the copies
// held by the bodies and colliders are all current.
void PhysicsWorld::RefreshLayers() {
  // A changed matrix concerns objects whose own layer stayed the same, so the comparison of layers
  // is skipped and everything is added again.
  bool all = matrixChanged_;
  if (!all && layerChangesSeen_ == SceneObject::LayerChanges()) return;
  layerChangesSeen_ = SceneObject::LayerChanges();
  matrixChanged_ = false;
  for (RigidBody* body : bodies_) {
    if (body->inWorld_ && (all || body->proxy_.layer != body->collisionLayer())) Refresh(*body);
  }
  for (Collider* collider : colliders_) {
    // Solid colliders on a body are left out: they have no object in the world, and the refresh of
    // their body covers them.
    bool own =
        collider->placement_ == Collider::Placement::Static || collider->placement_ == Collider::Placement::Trigger;
    if (own && (all || collider->proxy_.layer != collider->object().layer())) ReAdd(*collider);
  }
}

void PhysicsWorld::ReAdd(Collider& collider) {
  auto placed = WorldObjectsOf(collider);
  for (btCollisionObject* object : placed) {
    WakeNeighbours(*object);
    world_->removeCollisionObject(object);
  }
  // The pieces share one proxy, so its layer changes only while all of them are out of the world.
  collider.proxy_.layer = collider.object().layer();
  for (btCollisionObject* object : placed) world_->addCollisionObject(object, kAllGroups, kAllGroups);
  rayGridDirty_ = true;
}

void PhysicsWorld::PullNodePoses() {
  for (RigidBody* body : bodies_) {
    if (!body->inWorld_) continue;
    // Read before ApplyMoveTargets runs, so a requested move still counts when the box is updated
    // below.
    bool moved = body->movePosition_ || body->moveRotation_;
    if (body->node().poseVersion() != body->syncedVersion_) {
      // Code moved the node: the body follows (keeping its velocity).
      body->PlaceAtNode();
      body->bullet().activate(true);
      body->syncedVersion_ = body->node().poseVersion();
      moved = true;
    }
    body->ApplyMoveTargets();
    if (SolidFramesChanged(*body)) RebuildBody(*body);
    if (!body->inWorld_) continue;
    MoveTriggers(*body);
    // Updates the broadphase box at once, so a ray cast before the next step finds the body at its
    // new place.
    if (moved) world_->updateSingleAabb(&body->bullet());
  }
  PullStaticPoses();
}

// The colliders of no body are watched: while none of their nodes (nor a parent) moves, and none
// is placed anew, there is nothing to look at.
void PhysicsWorld::PullStaticPoses() {
  if (!staticPosesStale_ && Node::WatchedPoseChanges() == watchedPoseChangesSeen_) return;
  staticPosesStale_ = false;
  watchedPoseChangesSeen_ = Node::WatchedPoseChanges();
  for (Collider* collider : colliders_) {
    bool own =
        collider->placement_ == Collider::Placement::Static || collider->placement_ == Collider::Placement::Trigger;
    if (!own || collider->body_) continue;
    if (collider->node().poseVersion() != collider->poseVersion_) PullStaticPose(*collider);
    collider->node().WatchPose();
  }
}

void PhysicsWorld::PullStaticPose(Collider& collider) {
  ShapeFrame nodeFrame = ShapeFrame::Relative(collider.node(), nullptr);
  if (!SameScale(nodeFrame.scale, collider.shapeScale_)) {
    // The shape was built for another scale and cannot just be moved. The collider leaves the
    // world here, and Sync's second structure pass builds and places it again.
    Reshape(collider);
    return;
  }
  collider.frame_ = ColliderFrame(nodeFrame, collider.center_, collider.shapeOffset_);
  collider.poseVersion_ = collider.node().poseVersion();
  btTransform place = ToBt(collider.frame_.position, collider.frame_.rotation);
  // Set even when the collider stands in pieces, so object_ keeps the pose of the whole.
  collider.object_->setWorldTransform(place);
  world_->StaticsMoved();
  rayGridDirty_ = true;
  if (collider.pieces_.empty()) {
    world_->updateSingleAabb(collider.object_.get());
    return;
  }
  const auto* compound = static_cast<const btCompoundShape*>(collider.shape_.get());
  for (size_t i = 0; i < collider.pieces_.size(); ++i) {
    // PlacePieces made one piece per child in the same order, so the index fits both lists.
    collider.pieces_[i]->setWorldTransform(place * compound->getChildTransform(static_cast<int>(i)));
    world_->updateSingleAabb(collider.pieces_[i].get());
  }
}

// A collider's frame on its body follows from the local poses of the nodes from its own up to
// the body's, and from the body's scale. While none of them was set anew, working the frame out
// again would give the same bits; otherwise notes what it is worked out from now.
bool PhysicsWorld::FrameOnBodyMayHaveChanged(Collider& collider, const RigidBody& body) {
  const Node* bodyNode = &body.node();
  uint64_t newest = ShapeFrame::NewestLocalPose(collider.node(), bodyNode);
  glm::vec3 bodyScale = bodyNode->worldScale();
  Collider::FrameSource& source = collider.frameSource_;
  if (source.body == &body && source.newestLocalPose == newest && SameBits(source.bodyScale, bodyScale)) return false;
  // The new source is noted before the frame is worked out, so a caller that gets true must deal
  // with the frame then; the next call will report no change.
  source = {&body, newest, bodyScale};
  return true;
}

// Colliders below a body may be moved by code relative to it.
bool PhysicsWorld::SolidFramesChanged(RigidBody& body) {
  bool changed = false;
  for (Collider* collider : body.solids_) {
    if (!FrameOnBodyMayHaveChanged(*collider, body)) continue;
    ShapeFrame nodeFrame = ShapeFrame::Relative(collider->node(), &body.node());
    if (!SameScale(nodeFrame.scale, collider->shapeScale_)) {
      Reshape(*collider);  // rebuilds the body without it; it comes back with the next rebuild
      // The body has already been rebuilt, with any frames updated earlier in this loop, and its
      // list of solids may have changed, so the walk has to stop here.
      return false;
    }
    ShapeFrame frame = ColliderFrame(nodeFrame, collider->center_, collider->shapeOffset_);
    // A tiny change leaves frame_ as it was. Further small moves are measured against that same
    // frame, so a slow drift is noticed once it adds up.
    if (frame.NearlyEquals(collider->frame_)) continue;
    collider->frame_ = frame;
    changed = true;
  }
  return changed && body.inWorld_;
}

void PhysicsWorld::MoveTriggers(RigidBody& body) {
  if (body.triggers_.empty()) return;
  // Taken from the simulated body, not from its node, so the triggers follow the body's own
  // motion.
  btTransform bodyPose = body.NodeTransform();
  for (Collider* trigger : body.triggers_) {
    if (FrameOnBodyMayHaveChanged(*trigger, body)) {
      ShapeFrame nodeFrame = ShapeFrame::Relative(trigger->node(), &body.node());
      // Unlike the frames of solid colliders, this one is stored without a tolerance test, since
      // moving a trigger needs no rebuild of the body.
      trigger->frame_ = ColliderFrame(nodeFrame, trigger->center_, trigger->shapeOffset_);
    }
    trigger->object_->setWorldTransform(bodyPose * ToBt(trigger->frame_.position, trigger->frame_.rotation));
  }
}

}  // namespace engine
