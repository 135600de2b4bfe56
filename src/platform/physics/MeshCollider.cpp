/*
 * Builds the Bullet shape for a mesh: a convex hull when it moves or is marked convex, otherwise a
 * triangle tree, or a compound of small trees when the mesh has many triangles or spans too far.
 * The setters only store their value and report the change through ShapeChanged; the work happens
 * in CreateShape. Bullet's shapes hold plain pointers to the triangle arrays and piece shapes kept
 * here, so these must outlive the shape handed out. TriangleOf uses the grouping recorded during
 * the build to lead a hit back to the mesh's own triangle.
 */
#include "platform/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/core/ComponentRegistry.h"
#include "platform/physics/BulletConvert.h"

namespace engine {

MOLTARRA_COMPONENT(MeshCollider);

MeshCollider::MeshCollider() = default;

// Runs while the triangle arrays and piece shapes still exist, since members are destroyed only
// after this body.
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
  // Checked once here, so the build steps can index the vertices without looking again.
  for (uint32_t index : indices) {
    if (index >= vertices.size()) {
      spdlog::error("MeshCollider on \"{}\": index {} points past its {} vertices; the mesh is not used",
                    object().name(), index, vertices.size());
      // The cast picks the other overload; with a null mesh CreateShape returns no shape.
      SetMesh(std::shared_ptr<const CollisionMesh>());
      return;
    }
  }
  SetMesh(std::make_shared<const CollisionMesh>(CollisionMesh{std::move(vertices), std::move(indices)}));
}

void MeshCollider::SetWidestPiece(float metres) {
  // Written as a negation so that NaN is refused too; infinity passes and means no limit.
  if (!(metres > 0)) {
    spdlog::error("MeshCollider on \"{}\": a piece cannot be {} m wide; pieces keep their width", object().name(),
                  metres);
    return;
  }
  widestPiece_ = metres;
  ShapeChanged();
}

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const glm::vec3& scale, bool moving) {
  // A former shape must be out of use by now, as it reads these arrays. Clearing all of them first
  // keeps PlacedInPieces and TriangleOf true to the new shape, even when that is a hull or none.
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
  // False puts off the bounds, which would otherwise be worked out again for each point;
  // recalcLocalAabb does it once below.
  for (const glm::vec3& v : mesh_->vertices) hull->addPoint(bullet::ToBt(v * scale), false);
  hull->recalcLocalAabb();
  hull->setMargin(0.01f);
  return hull;
}

// Measures only vertices that triangles use, after scaling. A single triangle cannot be split, so
// it never counts as too wide.
bool MeshCollider::WiderThanAPiece(const glm::vec3& scale) const {
  if (triangleCount() < 2 || std::isinf(widestPiece_)) return false;
  glm::vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (uint32_t index : mesh_->indices) {
    low = glm::min(low, mesh_->vertices[index] * scale);
    high = glm::max(high, mesh_->vertices[index] * scale);
  }
  glm::vec3 size = high - low;
  return std::max({size.x, size.y, size.z}) > widestPiece_;
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateTriangles(const glm::vec3& scale) {
  // 64 triangles within the width stay one tree; 65 go to pieces.
  if (triangleCount() > kTrianglesPerPiece || WiderThanAPiece(scale)) return CreatePieces(scale);
  triangles_ = std::make_unique<btTriangleMesh>(true, false);
  std::vector<int> all(triangleCount());
  std::iota(all.begin(), all.end(), 0);
  return TriangleTree(*triangles_, all, scale);
}

// Bullet reports a hit by the order in which triangles were added, so position i in the tree is
// picked[i]. TriangleOf depends on that order. The scale is worked into the corners, and the shape
// keeps a pointer to triangles, which the caller must keep alive.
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

struct Triangles {
  std::vector<glm::vec3> corners;  // three a triangle, scaled
  std::vector<glm::vec3> centres;  // unscaled
};

struct Bounds {
  // Starts inside out, so the first point added sets both ends.
  glm::vec3 low{std::numeric_limits<float>::max()};
  glm::vec3 high{std::numeric_limits<float>::lowest()};
  void Add(const glm::vec3& p) {
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  int LongestAxis() const {
    glm::vec3 size = high - low;
    return size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
  }
  float Longest() const { return (high - low)[LongestAxis()]; }
};

// Splits the triangles at the middle of their centres along the longest side of their
// bounds until each group holds at most `most` and spans at most `widest` (a lone triangle
// may span more): each group lies together in space, in a box little wider than its contents.
void SplitIntoGroups(std::vector<int> triangles, const Triangles& mesh, size_t most, float widest,
                     std::vector<std::vector<int>>& groups) {
  Bounds spanned, centres;
  for (int t : triangles) {
    for (int k = 0; k < 3; ++k) spanned.Add(mesh.corners[3 * t + k]);
    centres.Add(mesh.centres[t]);
  }
  // When all centres coincide, no cut along an axis can part the triangles, so width alone does
  // not ask for one.
  bool wide = spanned.Longest() > widest && centres.Longest() > 0;
  if (triangles.size() <= most && (triangles.size() < 2 || !wide)) {
    groups.push_back(std::move(triangles));
    return;
  }
  // Too many triangles are cut where their centres spread most; a group that is only too wide is
  // cut along the long side of its box.
  int axis = triangles.size() > most || !wide ? centres.LongestAxis() : spanned.LongestAxis();
  // The box can be long on an axis where all centres are level; halving there would not bring
  // neighbours together.
  if ((centres.high - centres.low)[axis] <= 0) axis = centres.LongestAxis();
  const auto& c = mesh.centres;
  auto middle = triangles.begin() + static_cast<std::ptrdiff_t>(triangles.size() / 2);
  // Equal centres are ordered by triangle number, so membership of each half is fully determined.
  // With at most 64 allowed, 130 triangles become 65 and 65, then 32, 33, 32 and 33. Both halves
  // hold at least one triangle, so the recursion ends.
  std::nth_element(triangles.begin(), middle, triangles.end(),
                   [&](int a, int b) { return c[a][axis] < c[b][axis] || (c[a][axis] == c[b][axis] && a < b); });
  std::vector<int> second(middle, triangles.end());
  triangles.erase(middle, triangles.end());
  SplitIntoGroups(std::move(triangles), mesh, most, widest, groups);
  SplitIntoGroups(std::move(second), mesh, most, widest, groups);
}

}  // namespace

std::unique_ptr<btCollisionShape> MeshCollider::CreatePieces(const glm::vec3& scale) {
  const auto& indices = mesh_->indices;
  Triangles mesh;
  mesh.centres.resize(triangleCount());
  for (size_t t = 0; t < mesh.centres.size(); ++t) {
    glm::vec3 sum(0.0f);
    for (int k = 0; k < 3; ++k) {
      mesh.corners.push_back(mesh_->vertices[indices[3 * t + k]] * scale);
      sum += mesh_->vertices[indices[3 * t + k]];
    }
    mesh.centres[t] = sum / 3.0f;
  }
  std::vector<int> all(mesh.centres.size());
  std::iota(all.begin(), all.end(), 0);
  // The order of the groups becomes the piece number, shared by pieceTriangles_, pieceShapes_ and
  // the compound's children.
  SplitIntoGroups(std::move(all), mesh, kTrianglesPerPiece, widestPiece_, pieceMeshTriangles_);
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(pieceMeshTriangles_.size()));
  for (const auto& group : pieceMeshTriangles_) {
    pieceTriangles_.push_back(std::make_unique<btTriangleMesh>(true, false));
    pieceShapes_.push_back(TriangleTree(*pieceTriangles_.back(), group, scale));
    // The corners are already scaled and in the collider's space, so no child needs a transform.
    // The compound does not own its children; pieceShapes_ does.
    compound->addChildShape(btTransform::getIdentity(), pieceShapes_.back().get());
  }
  return compound;
}

// A negative piece means the whole tree, whose numbering is the mesh's own. Otherwise piece 2,
// triangle 5 gives pieceMeshTriangles_[2][5]. A hull has neither, so it yields -1.
int MeshCollider::TriangleOf(int piece, int triangle) const {
  if (triangle < 0) return -1;
  if (piece < 0) return triangles_ && static_cast<size_t>(triangle) < triangleCount() ? triangle : -1;
  if (static_cast<size_t>(piece) >= pieceMeshTriangles_.size()) return -1;
  const auto& group = pieceMeshTriangles_[piece];
  return static_cast<size_t>(triangle) < group.size() ? group[triangle] : -1;
}

}  // namespace engine
