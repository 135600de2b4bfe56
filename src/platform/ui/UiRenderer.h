#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include <glm/glm.hpp>

#include "platform/render/GpuHandle.h"

namespace engine {
class ShaderProgram;
}

namespace engine::ui {

class UiBatch;
struct PixelBuffer;

// Draws UI batches with GL: one program, one streamed vertex buffer, the atlases as
// textures (the glyph atlas uploads only the rows that changed). Needs a live context.
class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // toClip maps the batch's positions to clip space.
  void Draw(const UiBatch& batch, const glm::mat4& toClip);

  // From screen pixels (origin top-left) to clip space.
  static glm::mat4 ScreenToClip(glm::ivec2 size);

 private:
  bool Ready();
  void Release();
  void Bind(PixelBuffer& pixels);

  std::unique_ptr<ShaderProgram> program_;
  gpu::Handle buffers_;  // vertex array, vertex buffer
  size_t capacity_ = 0;  // vertices the buffer holds
  std::unordered_map<uint64_t, gpu::Handle> textures_;
  uint64_t context_ = 0;
  bool failed_ = false;
};

}  // namespace engine::ui
