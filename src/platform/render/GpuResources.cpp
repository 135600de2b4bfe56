/*
 * Uploads meshes, textures and pixel rows to GL the first time they are bound, and again when
 * their data or the context changes. Each resource's Handle records the context generation and
 * data version it was filled from. The bind functions compare these with the live generation and
 * the resource's version, and only rebuild on a mismatch. BeginContext has to run before handles
 * can be matched to a context, and EndContext sets the generation to 0, after which releases just
 * clear the handle without calling GL.
 */
#include "platform/render/GpuResources.h"

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

#include "platform/render/GpuHandle.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace engine::gpu {

namespace {
uint64_t& LiveContext() {
  static uint64_t live = 0;
  return live;
}
// EndContext leaves this count alone, so generations are not reused: after context 1 ends, the
// next is 2, and handles from 1 cannot pass for current.
uint64_t& LastContext() {
  static uint64_t last = 0;
  return last;
}

bool Stale(const Handle& handle, uint64_t version) {
  return handle.context != LiveContext() || handle.version != version;
}

constexpr int kFloatsPerVertex = 12;      // position 3, normal 3, uv 2, colour 4
constexpr int kFloatsPerPartVertex = 13;  // and the part of a mesh packed from parts
}  // namespace

uint64_t ContextGeneration() { return LiveContext(); }

uint64_t BeginContext() {
  LiveContext() = ++LastContext();
  return LiveContext();
}

void EndContext() { LiveContext() = 0; }

// A name from an earlier context may belong to an unrelated object in the live one, so it is
// dropped without a delete. Resetting the handle makes a second release do nothing and the next
// bind upload again.
void ReleaseTexture(Handle& handle) {
  if (handle.context != 0 && handle.context == LiveContext() && handle.ids[0]) glDeleteTextures(1, &handle.ids[0]);
  handle = Handle{};
}

void ReleaseMesh(Handle& handle) {
  if (handle.context != 0 && handle.context == LiveContext()) {
    if (handle.ids[0]) glDeleteVertexArrays(1, &handle.ids[0]);
    // Covers ids[1] and ids[2], the vertex and index buffers; GL ignores zero names.
    glDeleteBuffers(2, &handle.ids[1]);
  }
  handle = Handle{};
}

uint32_t BindMesh(const Mesh& mesh) {
  Handle& h = mesh.gpuHandle();
  if (Stale(h, mesh.version())) {
    if (h.context != LiveContext()) h = Handle{};  // names of a dead context mean nothing
    if (!h.ids[0]) {
      glGenVertexArrays(1, &h.ids[0]);
      glGenBuffers(2, &h.ids[1]);
    }
    size_t count = mesh.vertices.size();
    // The part column is used only when there is exactly one entry per vertex; otherwise the
    // vertices keep the 12-float layout.
    const bool parts = mesh.vertexParts.size() == count && count > 0;
    const int floats = parts ? kFloatsPerPartVertex : kFloatsPerVertex;
    std::vector<float> data(count * floats);
    for (size_t i = 0; i < count; ++i) {
      float* v = &data[i * floats];
      glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
      glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0.0f);
      glm::vec4 c = i < mesh.colors.size() ? mesh.colors[i] : glm::vec4(1.0f);
      const float values[kFloatsPerVertex] = {
          mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z, n.x, n.y, n.z, uv.x, uv.y, c.x, c.y, c.z, c.w};
      std::memcpy(v, values, sizeof(values));
      if (parts) v[kFloatsPerVertex] = static_cast<float>(mesh.vertexParts[i]);
    }
    std::vector<uint32_t> indices;
    for (const auto& sub : mesh.subMeshes) {
      // An index past the last vertex becomes 0 instead of being dropped, so index counts still
      // agree with the offsets from SubMeshOffset.
      for (uint32_t index : sub.indices) indices.push_back(index < count ? index : 0);
    }
    // The vertex array is bound first because it records the index buffer binding and the
    // attribute layout set below.
    glBindVertexArray(h.ids[0]);
    glBindBuffer(GL_ARRAY_BUFFER, h.ids[1]);
    glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, h.ids[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = floats * sizeof(float);
    auto attribute = [&](GLuint slot, int size, int offset) {
      glEnableVertexAttribArray(slot);
      glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
    };
    attribute(kPosition, 3, 0);
    attribute(kNormal, 3, 3);
    attribute(kUv, 2, 6);
    attribute(kColor, 4, 8);
    if (parts) {
      attribute(kPart, 1, kFloatsPerVertex);
    } else {
      // The array may have held a version with parts before, which would leave this slot enabled
      // with an outdated layout.
      glDisableVertexAttribArray(kPart);
    }
    // A matrix attribute takes four slots, one per column, and divisor 1 advances them per
    // instance. Their pointers are set by the overload that takes an instance buffer.
    for (GLuint column = 0; column < 4; ++column) {
      glEnableVertexAttribArray(kModel0 + column);
      glVertexAttribDivisor(kModel0 + column, 1);
    }
    h.context = LiveContext();
    h.version = mesh.version();
    // Makes the overload below set the model columns again after an upload.
    h.instances = 0;
    return h.ids[0];
  }
  glBindVertexArray(h.ids[0]);
  return h.ids[0];
}

uint32_t BindMesh(const Mesh& mesh, uint32_t instances) {
  const uint32_t array = BindMesh(mesh);
  Handle& h = mesh.gpuHandle();
  if (h.instances == instances) return array;
  // glVertexAttribPointer captures the buffer bound here, and the vertex array keeps it, so this
  // is needed only when the instance buffer changes.
  glBindBuffer(GL_ARRAY_BUFFER, instances);
  for (GLuint column = 0; column < 4; ++column) {
    glVertexAttribPointer(kModel0 + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                          reinterpret_cast<void*>(column * sizeof(glm::vec4)));
  }
  h.instances = instances;
  return array;
}

// Byte offset of a sub-mesh in the shared index buffer. With sub-meshes of 6 and 9 indices,
// sub-mesh 2 starts at 15 * 4 = 60.
uintptr_t SubMeshOffset(const Mesh& mesh, int subMesh) {
  uintptr_t offset = 0;
  for (int i = 0; i < subMesh && i < mesh.subMeshCount(); ++i) offset += mesh.subMeshes[i].indices.size();
  return offset * sizeof(uint32_t);
}

// Wrap, filter and mipmap settings are read only during an upload, so changing them has no effect
// on the GL texture until the version or context changes.
void BindTexture(const Texture& texture, int unit) {
  glActiveTexture(GL_TEXTURE0 + unit);
  Handle& h = texture.gpuHandle();
  if (!Stale(h, texture.version())) {
    glBindTexture(GL_TEXTURE_2D, h.ids[0]);
    return;
  }
  if (h.context != LiveContext()) h = Handle{};
  if (!h.ids[0]) glGenTextures(1, &h.ids[0]);
  glBindTexture(GL_TEXTURE_2D, h.ids[0]);
  const Image& image = texture.image();
  // Images run top-down; texture coordinate v = 0 is the bottom row.
  std::vector<uint8_t> flipped(image.rgba.size());
  size_t row = static_cast<size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(&flipped[y * row], &image.rgba[(image.height - 1 - y) * row], row);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  GLint wrap = texture.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  bool nearest = texture.filter == TextureFilter::Nearest;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  if (texture.mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  }
  h.context = LiveContext();
  h.version = texture.version();
}

// Storage is reallocated only when the size or channel count differs; otherwise new versions are
// written into the existing texture.
void BindPixelRows(Handle& handle, const PixelRows& rows, int unit) {
  glActiveTexture(GL_TEXTURE0 + unit);
  if (handle.context != LiveContext()) handle = Handle{};
  const GLenum format = rows.channels == 1 ? GL_RED : GL_RGBA;
  // Single-channel rows need not be multiples of 4 bytes: at width 5, the default alignment would
  // step 8 bytes per row instead of 5.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool fits =
      handle.ids[0] && handle.width == rows.width && handle.height == rows.height && handle.channels == rows.channels;
  if (!fits) {
    if (!handle.ids[0]) glGenTextures(1, &handle.ids[0]);
    glBindTexture(GL_TEXTURE_2D, handle.ids[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, rows.channels == 1 ? GL_R8 : GL_RGBA8, rows.width, rows.height, 0, format,
                 GL_UNSIGNED_BYTE, rows.pixels);
    handle.context = LiveContext();
    handle.width = rows.width;
    handle.height = rows.height;
    handle.channels = rows.channels;
    handle.version = rows.version;
    return;
  }
  glBindTexture(GL_TEXTURE_2D, handle.ids[0]);
  if (handle.version == rows.version) return;
  // A partial update leaves rows outside firstRow to endRow (exclusive) as they were, so the range
  // must cover everything changed since the handle's version. For width 10, 4 channels and rows 4
  // to 6, it reads from byte 160 and writes 2 rows.
  if (rows.whole) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rows.width, rows.height, format, GL_UNSIGNED_BYTE, rows.pixels);
  } else if (rows.endRow > rows.firstRow) {
    const size_t rowBytes = static_cast<size_t>(rows.width) * rows.channels;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.firstRow, rows.width, rows.endRow - rows.firstRow, format,
                    GL_UNSIGNED_BYTE, rows.pixels + rowBytes * rows.firstRow);
  }
  // Recorded even when the row range was empty, so the same version is not examined again.
  handle.version = rows.version;
}

}  // namespace engine::gpu
