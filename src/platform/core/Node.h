#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

enum class Space { Self, World };

// A scene object's place in the hierarchy and its transform. Local values are stored;
// world values are derived through the parents and cached until something moves.
class Node {
 public:
  explicit Node(SceneObject& owner) : owner_(&owner) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  SceneObject& object() const { return *owner_; }

  // Hierarchy.
  Node* parent() const { return parent_; }
  void SetParent(Node* parent, bool keepWorldPose = true);
  const std::vector<Node*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Node* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  int childIndex() const;
  void SetChildIndex(int index);
  Node* root();
  bool IsChildOf(const Node* ancestor) const;
  // Finds a descendant by a path of names ("Body/Wheel FL").
  Node* Find(std::string_view path) const;
  // Depth-first, this node first, children in order.
  void Walk(const std::function<void(Node&)>& visit);
  // Counts the changes to this node's part of the hierarchy: a node joining, leaving or
  // moving among its siblings at or below it, or one of them renamed, switched on or off,
  // or given or losing a component.
  // Whoever keeps something made from a subtree can tell at one look whether it still holds.
  uint32_t treeChanges() const { return treeChanges_; }
  // Counts a change here and at every parent up to the root.
  void NoteTreeChanged();

  // Local pose.
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalScale(const glm::vec3& s);
  glm::vec3 localEuler() const;
  void SetLocalEuler(const glm::vec3& degrees);

  // World pose.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 euler() const;
  glm::vec3 worldScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  void SetEuler(const glm::vec3& degrees);
  void SetWorldPose(const glm::vec3& p, const glm::quat& q);
  const glm::mat4& localToWorld() const;
  glm::mat4 worldToLocal() const;

  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;

  // Conversions between this node's space and the world.
  glm::vec3 ToWorldPoint(const glm::vec3& p) const;
  glm::vec3 ToLocalPoint(const glm::vec3& p) const;
  glm::vec3 ToWorldDirection(const glm::vec3& d) const;  // rotation only
  glm::vec3 ToLocalDirection(const glm::vec3& d) const;
  glm::vec3 ToWorldVector(const glm::vec3& v) const;  // rotation and scale
  glm::vec3 ToLocalVector(const glm::vec3& v) const;

  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});
  void Translate(const glm::vec3& delta, Space space = Space::Self);
  void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
  void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);

  // Increases whenever this node's world pose may have changed (own or a parent's move).
  uint64_t poseVersion() const;
  // Increases whenever this node's own local pose or parent is set; its parents' moves leave it.
  uint64_t localPoseVersion() const { return ownVersion_; }

  // From a call on, the first move of this node or of a parent is counted in WatchedPoseChanges(),
  // so whoever holds many nodes that hardly ever move can tell at one look that none did. Called
  // again after each look at the node, it counts the first move after that look.
  void WatchPose();
  static uint64_t WatchedPoseChanges() { return watchedPoseChanges_; }

 private:
  void MarkMoved();
  void UpdateWorld() const;

  SceneObject* owner_;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1.0f};

  mutable bool worldDirty_ = true;
  mutable glm::mat4 localToWorld_{1.0f};
  mutable glm::vec3 worldPosition_{0.0f};
  mutable glm::quat worldRotation_{1, 0, 0, 0};
  uint64_t ownVersion_ = 0;
  bool poseWatched_ = false;
  uint32_t treeChanges_ = 0;  // in the padding after the flag: a node costs nothing more
  static uint64_t versionCounter_;
  static uint64_t watchedPoseChanges_;
};

}  // namespace engine
