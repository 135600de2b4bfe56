#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Fields.h"
#include "platform/render/Bounds.h"
#include "platform/render/GpuHandle.h"

namespace engine {

// One part of a mesh drawn with one material slot: triangles as index triples.
struct SubMesh {
  std::vector<uint32_t> indices;
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// Triangle geometry: per-vertex positions, normals, texture coordinates and
// (optional) colours, and sub-meshes of indices. Front faces wind so that
// cross(b - a, c - a) points out of the surface.
// After changing the arrays, call Changed() so bounds and the GPU copy follow.
class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string meshName) : name(std::move(meshName)) {}
  ~Mesh();
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  // A shape by name ("Box", "Cube", "Sphere", "Cylinder", "Capsule", "Cone", "Torus",
  // "Plane", "Quad") or a mesh file assets/meshes/NAME.json. Shared by name.
  // Unknown names log an error line and give null.
  static std::shared_ptr<Mesh> Load(std::string_view name);
  // A mesh from its JSON form: {"vertices": [[x,y,z]...], "normals", "uvs", "colors",
  // "subMeshes": [[i, j, k, ...], ...]} or a shape {"shape": "Box", "size": [1,2,3]}.
  static std::shared_ptr<Mesh> FromJson(const Json& json, std::string& error);
  static void ClearCache();

  std::string name = "Mesh";
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> colors;  // empty: white
  // For a mesh packed from parts that move on their own: each vertex's part, whose matrix
  // the draw gives (DrawItem::partRows). Empty for one rigid mesh.
  std::vector<uint16_t> vertexParts;
  std::vector<SubMesh> subMeshes;
  // The same shape with fewer triangles (and the same sub-meshes), which the renderer
  // draws where the mesh covers few pixels; the round shapes have one, and it a coarser
  // one in turn for the fewest pixels and the shadow map. Changed() drops it, since it no
  // longer matches edited geometry.
  std::shared_ptr<const Mesh> coarser;

  int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
  int triangleCount() const;
  // The sub-mesh holding triangle `triangleIndex` when the sub-meshes' triangles are
  // counted one after the other; -1 past the last one.
  int SubMeshOfTriangle(int triangleIndex) const;

  const Bounds& bounds() const { return bounds_; }
  // The box around one sub-mesh's triangles: a long mesh made in parts (a track's road)
  // is drawn only where its parts are in view. The whole mesh's box past the last one.
  const Bounds& subMeshBounds(int index) const {
    return index >= 0 && index < static_cast<int>(subMeshBounds_.size()) ? subMeshBounds_[index] : bounds_;
  }
  // Recomputes the bounds and marks the GPU copy stale.
  void Changed();
  // Smooth normals from the triangles (each vertex: the sum of its faces' normals).
  void RecalculateNormals();
  // Appends another mesh's geometry as new sub-meshes (or into sub-mesh `into`).
  void Append(const Mesh& other, const glm::mat4& transform = glm::mat4(1.0f), int into = -1);

  uint64_t version() const { return version_; }
  gpu::Handle& gpuHandle() const { return gpu_; }

 private:
  Bounds bounds_;
  std::vector<Bounds> subMeshBounds_;
  uint64_t version_ = 1;
  mutable gpu::Handle gpu_;
};

using MeshPtr = std::shared_ptr<Mesh>;

// Mesh fields in scene files: a shape or file name, or a shape object with sizes.
template <>
struct FieldTraits<std::shared_ptr<Mesh>> {
  static constexpr const char* name = "mesh";
  static void FromJson(std::shared_ptr<Mesh>& v, const Json& j, LoadContext& context);
  static void Write(const std::shared_ptr<Mesh>& v, Json& out);
};

}  // namespace engine
