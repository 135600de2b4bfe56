#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"

class btTriangleMesh;

namespace engine {

// Triangles for a mesh collider: every three indices make one triangle.
struct CollisionMesh {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
};

// A collider made of a mesh's triangles (static ground, walls), or of their convex
// hull when `convex` is set. A mesh that moves with a rigid body always acts as its hull.
class MeshCollider final : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;
  static void Describe(Fields& fields);

  bool convex() const { return convex_; }
  void SetConvex(bool convex);
  // Indices that point past the vertices reject the mesh; a last incomplete triangle is dropped.
  void SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);
  void SetMesh(std::shared_ptr<const CollisionMesh> mesh);
  const std::shared_ptr<const CollisionMesh>& mesh() const { return mesh_; }
  size_t triangleCount() const { return mesh_ ? mesh_->indices.size() / 3 : 0; }

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool moving) override;

 private:
  std::unique_ptr<btCollisionShape> CreateHull(const glm::vec3& scale) const;
  std::unique_ptr<btCollisionShape> CreateTriangles(const glm::vec3& scale);

  bool convex_ = false;
  std::shared_ptr<const CollisionMesh> mesh_;  // shared between copies
  std::unique_ptr<btTriangleMesh> triangles_;  // what the triangle shape reads
};

}  // namespace engine
