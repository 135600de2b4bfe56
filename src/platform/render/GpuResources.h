#pragma once
// GL-side copies of meshes and textures, for the renderer only (needs a live context).
#include <cstdint>

#include "platform/render/GpuHandle.h"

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
  kPart = 8,    // a packed mesh's part of each vertex (Mesh::vertexParts)
};

// Uploads when needed and binds the mesh's vertex array; returns its GL name.
uint32_t BindMesh(const Mesh& mesh);
// The same, with the model columns reading `instances` from its start, so that draws pick
// their instances by a base instance and the vertex array's state stays as it is.
uint32_t BindMesh(const Mesh& mesh, uint32_t instances);
// Byte offset of a sub-mesh's indices in the mesh's index buffer.
uintptr_t SubMeshOffset(const Mesh& mesh, int subMesh);
// Uploads when needed and binds the texture to a texture unit.
void BindTexture(const Texture& texture, int unit);

// Pixels kept on the CPU that change a few rows at a time (the UI's atlases), rows from
// the top as they are drawn, one channel (coverage) or four (RGBA).
struct PixelRows {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int channels = 4;
  uint64_t version = 0;
  bool whole = true;  // everything changed, else rows firstRow..endRow
  int firstRow = 0;
  int endRow = 0;
};
// Uploads what changed since the handle's version (all of it for a new texture, another
// size or another format), clamped to the edges and filtered linearly, and binds it.
void BindPixelRows(Handle& handle, const PixelRows& rows, int unit);

}  // namespace engine::gpu
