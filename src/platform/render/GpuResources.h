#pragma once
// GL-side copies of meshes and textures, for the renderer only (needs a live context).
#include <cstdint>

namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace engine::gpu {

// Vertex attribute slots shared by every shader.
enum Attribute : uint32_t {
  kPosition = 0,
  kNormal = 1,
  kUv = 2,
  kColor = 3,
  kModel0 = 4,  // four columns of the per-instance model matrix: 4..7
};

// Uploads when needed and binds the mesh's vertex array; returns its GL name.
uint32_t BindMesh(const Mesh& mesh);
// Byte offset of a sub-mesh's indices in the mesh's index buffer.
uintptr_t SubMeshOffset(const Mesh& mesh, int subMesh);
// Uploads when needed and binds the texture to a texture unit.
void BindTexture(const Texture& texture, int unit);

}  // namespace engine::gpu
