#include "platform/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>
#include <spdlog/spdlog.h>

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
  triangles_ = std::make_unique<btTriangleMesh>(true, false);
  for (const glm::vec3& v : mesh_->vertices) triangles_->findOrAddVertex(bullet::ToBt(v * scale), false);
  const auto& indices = mesh_->indices;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    triangles_->addTriangleIndices(static_cast<int>(indices[i]), static_cast<int>(indices[i + 1]),
                                   static_cast<int>(indices[i + 2]));
  }
  return std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
}

}  // namespace engine
