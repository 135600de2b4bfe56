#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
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
// A large static mesh (a whole track's road) is kept in pieces of neighbouring triangles,
// each a collision object with a tree of its own, so that a wheel's ray or a bike's
// contacts meet only the pieces they are near instead of walking one tree as large as
// the track.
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
  // At most this many triangles go in one piece.
  static constexpr size_t kTrianglesPerPiece = 64;
  // A piece whose box is longer than this (in metres, scaled) is split again unless it is one
  // triangle; none by default. Long thin meshes (barriers) take it, so that what comes near
  // them meets only the pieces close by, not a box that spans the road beside them.
  float widestPiece() const { return widestPiece_; }
  void SetWidestPiece(float metres);
  int TriangleOf(int piece, int triangle) const override;
  bool PlacedInPieces() const override { return !pieceShapes_.empty(); }
  // How many pieces its shape was made in when last placed (0: one whole tree).
  size_t pieceCount() const { return pieceShapes_.size(); }

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool moving) override;

 private:
  std::unique_ptr<btCollisionShape> CreateHull(const glm::vec3& scale) const;
  std::unique_ptr<btCollisionShape> CreateTriangles(const glm::vec3& scale);
  bool WiderThanAPiece(const glm::vec3& scale) const;
  std::unique_ptr<btCollisionShape> CreatePieces(const glm::vec3& scale);
  std::unique_ptr<btCollisionShape> TriangleTree(btTriangleMesh& triangles, const std::vector<int>& picked,
                                                 const glm::vec3& scale) const;

  bool convex_ = false;
  float widestPiece_ = std::numeric_limits<float>::infinity();
  std::shared_ptr<const CollisionMesh> mesh_;  // shared between copies
  std::unique_ptr<btTriangleMesh> triangles_;  // what the triangle shape reads
  // A mesh in pieces: each piece's triangles, its tree, and which mesh triangle each of its triangles is.
  std::vector<std::unique_ptr<btTriangleMesh>> pieceTriangles_;
  std::vector<std::unique_ptr<btCollisionShape>> pieceShapes_;
  std::vector<std::vector<int>> pieceMeshTriangles_;
};

}  // namespace engine
