#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/PixelBuffer.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiTypes.h"

namespace engine::ui {

struct UiVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::u8vec4 color;
};

// A run of triangles drawn with one texture.
struct UiDrawCommand {
  const PixelBuffer* texture = nullptr;
  uint32_t first = 0;
  uint32_t count = 0;
};

// Triangles of one frame's UI, in the order they are drawn. Cleared each frame with its
// capacity kept, so a steady UI builds it without touching the heap.
class UiBatch {
 public:
  void Clear() {
    vertices_.clear();
    commands_.clear();
  }
  void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, const PixelBuffer* texture);
  void AddQuad(const UiVertex (&corners)[4], const PixelBuffer* texture);  // corners in order around

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<UiDrawCommand>& commands() const { return commands_; }

 private:
  void Use(const PixelBuffer* texture, uint32_t vertexCount);
  std::vector<UiVertex> vertices_;
  std::vector<UiDrawCommand> commands_;
};

glm::u8vec4 ToBytes(const glm::vec4& color);

// Draws a sprite (or, with frame null, a solid rectangle) over a rectangle in local
// units; toTarget maps local units to the batch's space.
void EmitSprite(UiBatch& batch, const glm::mat4& toTarget, const UiRect& rect, const SpriteFrame* frame,
                const glm::vec4& color, const FillSettings& fill);

// Draws laid-out glyphs; toTarget maps the layout's pixels (origin at the bottom-left of
// the text box) to the batch's space.
void EmitGlyphs(UiBatch& batch, const glm::mat4& toTarget, const std::vector<GlyphQuad>& glyphs,
                const glm::vec4& color);

}  // namespace engine::ui
