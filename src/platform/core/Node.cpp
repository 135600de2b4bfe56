/*
 * Implements the transform hierarchy: local position, rotation and scale are stored, while the
 * world pose is computed on demand and cached. Setters write local values and call MarkMoved,
 * which makes the node and its subtree stale; the next read of the world pose goes through
 * UpdateWorld, which refreshes the parents first. Parent and child links are raw pointers that
 * have to agree on both sides, so they change only in SetParent, SetChildIndex and the destructor.
 */
#include "platform/core/Node.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/SceneObject.h"
#include "platform/math/Rotation.h"

namespace engine {

// Shared by all nodes, so version numbers taken by different nodes can be compared with each
// other.
uint64_t Node::versionCounter_ = 0;
uint64_t Node::watchedPoseChanges_ = 0;

Node::~Node() {
  if (parent_) {
    SceneObject::NoteHierarchyChanged();
    parent_->NoteTreeChanged();
    // A tree ends children last-first, so this is mostly the last sibling.
    auto& siblings = parent_->children_;
    if (siblings.back() == this) {
      siblings.pop_back();
    } else {
      siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
  }
  // Children are not deleted here. They become roots, so none is left pointing at a dead parent.
  for (Node* child : children_) child->parent_ = nullptr;
}

void Node::SetParent(Node* parent, bool keepWorldPose) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // The world pose and the activity are derived through the old parent, so they must be read
  // before the links change.
  glm::vec3 worldPosition = position();
  glm::quat worldRotation = rotation();
  glm::vec3 scaleNow = worldScale();
  bool wasActive = owner_->activeInTree();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_->NoteTreeChanged();
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    if (parent_) {
      localPosition_ = parent_->ToLocalPoint(worldPosition);
      // World rotation is parent * local, so the local part is inverse(parent) * world.
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRotation);
      glm::vec3 parentScale = parent_->worldScale();
      // Divides by the parent's size and then puts its sign back: world 6 under parent -2 gives 6
      // / 2 * -1 = -3, and -3 * -2 is 6 again. On an axis where the parent's scale is 0, sign() is
      // 0 too, so the local scale becomes 0 instead of infinite.
      localScale_ = scaleNow / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) * glm::sign(parentScale);
    } else {
      localPosition_ = worldPosition;
      localRotation_ = worldRotation;
      localScale_ = scaleNow;
    }
  }
  MarkMoved();
  // The old line of parents was counted before unlinking; this counts the node itself and its new
  // line.
  NoteTreeChanged();
  SceneObject::NoteHierarchyChanged();
  owner_->HierarchyActivityMayHaveChanged(wasActive);
}

// A root answers 0, the same as a first child.
int Node::childIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Node::SetChildIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // The node is already out of the list, so the size counts only the others: among four siblings,
  // index 9 becomes 3, the last place.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
  NoteTreeChanged();
  SceneObject::NoteHierarchyChanged();
}

void Node::NoteTreeChanged() {
  for (Node* node = this; node; node = node->parent_) ++node->treeChanges_;
}

Node* Node::root() {
  Node* node = this;
  while (node->parent_) node = node->parent_;
  return node;
}

// The walk starts at this node, so a node counts as a child of itself. SetParent rules out the
// equal case beforehand.
bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* node = this; node; node = node->parent_) {
    if (node == ancestor) return true;
  }
  return false;
}

// Each step takes the first child with the wanted name and never goes back to try a second one of
// the same name. "Body/Wheel FL" looks for "Body" here, then for "Wheel FL" below it. An empty
// path gives this node.
Node* Node::Find(std::string_view path) const {
  const Node* node = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Node* next = nullptr;
    for (Node* child : node->children_) {
      if (child->object().name() == name) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    node = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Node*>(node);
}

void Node::Walk(const std::function<void(Node&)>& visit) {
  visit(*this);
  // Indexing and rereading the size let a visit append children while the loop runs. Iterators
  // would break when the vector grows.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Walk(visit);
}

void Node::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  MarkMoved();
}

void Node::SetLocalRotation(const glm::quat& q) {
  // Kept at unit length so that rounding does not build up over repeated turns.
  localRotation_ = glm::normalize(q);
  MarkMoved();
}

void Node::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  MarkMoved();
}

glm::vec3 Node::localEuler() const { return math::ToEuler(localRotation_); }
void Node::SetLocalEuler(const glm::vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

glm::vec3 Node::position() const {
  UpdateWorld();
  return worldPosition_;
}

glm::quat Node::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

glm::vec3 Node::euler() const { return math::ToEuler(rotation()); }

// Multiplies scales axis by axis and ignores the rotations between them, so under a rotated parent
// with uneven scale it differs from the scale contained in localToWorld().
glm::vec3 Node::worldScale() const {
  glm::vec3 scale = localScale_;
  for (const Node* node = parent_; node; node = node->parent_) scale *= node->localScale_;
  return scale;
}

void Node::SetPosition(const glm::vec3& p) {
  localPosition_ = parent_ ? parent_->ToLocalPoint(p) : p;
  MarkMoved();
}

void Node::SetRotation(const glm::quat& q) {
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  MarkMoved();
}

void Node::SetEuler(const glm::vec3& degrees) { SetRotation(math::Euler(degrees)); }

// Both parts are written before the single MarkMoved, so the change takes one version number.
void Node::SetWorldPose(const glm::vec3& p, const glm::quat& q) {
  localPosition_ = parent_ ? parent_->ToLocalPoint(p) : p;
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  MarkMoved();
}

const glm::mat4& Node::localToWorld() const {
  UpdateWorld();
  return localToWorld_;
}

// The inverse is computed on each call, not cached. It exists only while no scale from here to the
// root has a zero axis.
glm::mat4 Node::worldToLocal() const { return glm::inverse(localToWorld()); }

glm::vec3 Node::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Node::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Node::up() const { return rotation() * glm::vec3(0, 1, 0); }

// With w = 1 the matrix's translation applies; the vector versions below pass w = 0 to leave it
// out.
glm::vec3 Node::ToWorldPoint(const glm::vec3& p) const { return glm::vec3(localToWorld() * glm::vec4(p, 1)); }
glm::vec3 Node::ToLocalPoint(const glm::vec3& p) const { return glm::vec3(worldToLocal() * glm::vec4(p, 1)); }
glm::vec3 Node::ToWorldDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Node::ToLocalDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
glm::vec3 Node::ToWorldVector(const glm::vec3& v) const { return glm::vec3(localToWorld() * glm::vec4(v, 0)); }
glm::vec3 Node::ToLocalVector(const glm::vec3& v) const { return glm::vec3(worldToLocal() * glm::vec4(v, 0)); }

void Node::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 direction = target - position();
  // Compares the squared length, so targets closer than 1e-6 give no usable direction and leave
  // the rotation as it was.
  if (glm::dot(direction, direction) < 1e-12f) return;
  SetRotation(math::LookRotation(direction, worldUp));
}

void Node::Translate(const glm::vec3& delta, Space space) {
  // A Self delta is rotated but not scaled: one unit forward is one world unit whatever the node's
  // scale.
  SetPosition(position() + (space == Space::Self ? ToWorldDirection(delta) : delta));
}

void Node::Rotate(const glm::vec3& eulerDegrees, Space space) {
  glm::quat turn = math::Euler(eulerDegrees);
  if (space == Space::Self) {
    // A turn multiplied on the right acts about the node's own axes; on the left, as below, about
    // the world's.
    SetLocalRotation(localRotation_ * turn);
  } else {
    SetRotation(turn * rotation());
  }
}

void Node::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  // The axis may have any length except zero, which cannot be normalized.
  glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // Turns the offset from the point as well as the node: at (2,0,0) around (1,0,0), 90 degrees
  // about Y turns the offset (1,0,0) into (0,0,-1), which puts the node at (1,0,-1).
  SetWorldPose(point + turn * (position() - point), turn * rotation());
}

// Every move takes a newer number than any before, so the newest along the line of
// parents changes whenever this node or one above it moves.
uint64_t Node::poseVersion() const {
  uint64_t version = ownVersion_;
  for (const Node* node = parent_; node; node = node->parent_) version = std::max(version, node->ownVersion_);
  return version;
}

void Node::MarkMoved() {
  // Taken even when the pose is stale already, so the version getters see every move.
  ownVersion_ = ++versionCounter_;
  // A node's world pose is brought up to date only after its parent's, so below a stale
  // node everything is stale already: the walk stops there.
  auto markStale = [](auto& self, Node& node) -> void {
    if (node.worldDirty_) return;
    node.worldDirty_ = true;
    if (node.poseWatched_) ++watchedPoseChanges_;
    for (Node* child : node.children_) self(self, *child);
  };
  markStale(markStale, *this);
}

// A move is counted when it makes a watched node's pose stale: later moves find it stale already
// and are not counted, until the pose is brought up to date here again.
void Node::WatchPose() {
  poseWatched_ = true;
  UpdateWorld();
}

void Node::UpdateWorld() const {
  if (!worldDirty_) return;
  // Read from right to left: scale first, then rotate, then translate.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  if (parent_) {
    // The parent's getter updates the parent first, and so on up to the root. MarkMoved relies on
    // this order when it stops at a stale node.
    localToWorld_ = parent_->localToWorld() * local;
    // Carried separately from the matrix, whose axes also contain scale.
    worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
  } else {
    localToWorld_ = local;
    worldRotation_ = localRotation_;
  }
  worldPosition_ = glm::vec3(localToWorld_[3]);
  worldDirty_ = false;
}

}  // namespace engine
