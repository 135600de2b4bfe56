#include "platform/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>
#include <numeric>

#include "platform/core/ComponentRegistry.h"
#include "platform/physics/BulletConvert.h"

namespace engine {

MOLTARRA_COMPONENT(MeshCollider);

MeshCollider::MeshCollider() = default;

MeshCollider::~MeshCollider() { ReleaseShape(); }

void MeshCollider::Describe(Fields& fields) {
  fields.Add("convex", &MeshCollider::convex_).Add("mesh", &MeshCollider::mesh_);
}

void MeshCollider::SetConvex(bool convex) {
  convex_ = convex;
  ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
  if (indices.size() % 3 != 0) {
    spdlog::error("MeshCollider on \"{}\": {} indices do not make whole triangles; the last {} are dropped",
                  object().name(), indices.size(), indices.size() % 3);
    indices.resize(indices.size() - indices.size() % 3);
  }
  for (uint32_t index : indices) {
    if (index >= vertices.size()) {
      spdlog::error("MeshCollider on \"{}\": index {} points past its {} vertices; the mesh is not used",
                    object().name(), index, vertices.size());
      SetMesh(std::shared_ptr<const CollisionMesh>());
      return;
    }
  }
  SetMesh(std::make_shared<const CollisionMesh>(CollisionMesh{std::move(vertices), std::move(indices)}));
}

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const glm::vec3& scale, bool moving) {
  triangles_.reset();
  pieceShapes_.clear();
  pieceTriangles_.clear();
  pieceMeshTriangles_.clear();
  if (!mesh_ || mesh_->indices.empty()) return nullptr;
  if (moving && !convex_) {
    spdlog::error("MeshCollider on \"{}\" moves with a rigid body; it acts as the convex hull of its mesh",
                  object().name());
  }
  if (moving || convex_) return CreateHull(scale);
  return CreateTriangles(scale);
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateHull(const glm::vec3& scale) const {
  auto hull = std::make_unique<btConvexHullShape>();
  for (const glm::vec3& v : mesh_->vertices) hull->addPoint(bullet::ToBt(v * scale), false);
  hull->recalcLocalAabb();
  hull->setMargin(0.01f);
  return hull;
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateTriangles(const glm::vec3& scale) {
  if (triangleCount() > kTrianglesPerPiece) return CreatePieces(scale);
  triangles_ = std::make_unique<btTriangleMesh>(true, false);
  std::vector<int> all(triangleCount());
  std::iota(all.begin(), all.end(), 0);
  return TriangleTree(*triangles_, all, scale);
}

std::unique_ptr<btCollisionShape> MeshCollider::TriangleTree(btTriangleMesh& triangles, const std::vector<int>& picked,
                                                             const glm::vec3& scale) const {
  const auto& indices = mesh_->indices;
  for (int t : picked) {
    btVector3 corners[3];
    for (int k = 0; k < 3; ++k) corners[k] = bullet::ToBt(mesh_->vertices[indices[3 * t + k]] * scale);
    triangles.addTriangle(corners[0], corners[1], corners[2], true);
  }
  return std::make_unique<btBvhTriangleMeshShape>(&triangles, true);
}

namespace {

// Splits the triangles at the middle of their centres along the longest side of their
// bounds until each group holds at most `most`: each group lies together in space.
void SplitIntoGroups(std::vector<int> triangles, const std::vector<glm::vec3>& centres, size_t most,
                     std::vector<std::vector<int>>& groups) {
  if (triangles.size() <= most) {
    groups.push_back(std::move(triangles));
    return;
  }
  glm::vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (int t : triangles) {
    low = glm::min(low, centres[t]);
    high = glm::max(high, centres[t]);
  }
  glm::vec3 size = high - low;
  int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
  auto middle = triangles.begin() + static_cast<std::ptrdiff_t>(triangles.size() / 2);
  std::nth_element(triangles.begin(), middle, triangles.end(), [&](int a, int b) {
    return centres[a][axis] < centres[b][axis] || (centres[a][axis] == centres[b][axis] && a < b);
  });
  std::vector<int> second(middle, triangles.end());
  triangles.erase(middle, triangles.end());
  SplitIntoGroups(std::move(triangles), centres, most, groups);
  SplitIntoGroups(std::move(second), centres, most, groups);
}

}  // namespace

std::unique_ptr<btCollisionShape> MeshCollider::CreatePieces(const glm::vec3& scale) {
  const auto& indices = mesh_->indices;
  std::vector<glm::vec3> centres(triangleCount());
  for (size_t t = 0; t < centres.size(); ++t) {
    const auto& v = mesh_->vertices;
    centres[t] = (v[indices[3 * t]] + v[indices[3 * t + 1]] + v[indices[3 * t + 2]]) / 3.0f;
  }
  std::vector<int> all(centres.size());
  std::iota(all.begin(), all.end(), 0);
  SplitIntoGroups(std::move(all), centres, kTrianglesPerPiece, pieceMeshTriangles_);
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(pieceMeshTriangles_.size()));
  for (const auto& group : pieceMeshTriangles_) {
    pieceTriangles_.push_back(std::make_unique<btTriangleMesh>(true, false));
    pieceShapes_.push_back(TriangleTree(*pieceTriangles_.back(), group, scale));
    compound->addChildShape(btTransform::getIdentity(), pieceShapes_.back().get());
  }
  return compound;
}

int MeshCollider::TriangleOf(int piece, int triangle) const {
  if (triangle < 0) return -1;
  if (piece < 0) return triangles_ && static_cast<size_t>(triangle) < triangleCount() ? triangle : -1;
  if (static_cast<size_t>(piece) >= pieceMeshTriangles_.size()) return -1;
  const auto& group = pieceMeshTriangles_[piece];
  return static_cast<size_t>(triangle) < group.size() ? group[triangle] : -1;
}

}  // namespace engine
