/*
 * Turns sprites, solid rectangles and laid-out glyphs into a list of textured triangles.
 * EmitSprite and EmitGlyphs place the corners with the caller's matrix and pass them to the batch
 * as quads or triangles. The batch appends them in call order, which is also the drawing order,
 * and groups neighbours that share a texture into one draw command. Partial fills cut the geometry
 * but take their texture coordinates from the whole rectangle, so the picture is cropped and not
 * squeezed.
 */
#include "platform/ui/UiBatch.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GlyphAtlas.h"

namespace engine::ui {

namespace {

// Holds the matrix by reference, so it must not outlive the call that built it.
struct Mapping {
  const glm::mat4& toTarget;
  UiRect rect;  // the whole (unfilled) rectangle
  glm::vec2 uvMin;
  glm::vec2 uvMax;
  glm::u8vec4 color;

  UiVertex At(glm::vec2 local) const {
    glm::vec2 size = rect.size();
    // A rectangle with no width or height would divide by zero, so its share is taken as 0.
    glm::vec2 f{size.x != 0 ? (local.x - rect.min.x) / size.x : 0, size.y != 0 ? (local.y - rect.min.y) / size.y : 0};
    // uvMin is the top-left, so v runs downwards while y runs up.
    glm::vec2 uv{uvMin.x + (uvMax.x - uvMin.x) * f.x, uvMax.y + (uvMin.y - uvMax.y) * f.y};
    glm::vec4 p = toTarget * glm::vec4(local, 0, 1);
    return {glm::vec3(p), uv, color};
  }
};

void EmitRect(UiBatch& batch, const Mapping& m, const UiRect& part, const PixelBuffer* texture) {
  // Skips empty and inverted parts, such as a linear fill with amount 0.
  if (part.size().x <= 0 || part.size().y <= 0) return;
  UiVertex corners[4] = {m.At(part.min), m.At({part.max.x, part.min.y}), m.At(part.max),
                         m.At({part.min.x, part.max.y})};
  batch.AddQuad(corners, texture);
}

// The part of a rectangle (y up) that a frame part (shares from the frame's top-left) covers.
// (1 - t) * a + t * b gives the rectangle's own edges exactly at shares 0 and 1.
UiRect PartOf(const UiRect& rect, const FramePart& part) {
  // Shares run down from the top while y runs up, so the part's max.y gives the lower edge. For a
  // rectangle with y from 0 to 100, shares 0 to 0.25 cover y 75 to 100.
  auto along = [](float a, float b, float t) { return (1.0f - t) * a + t * b; };
  return {{along(rect.min.x, rect.max.x, part.min.x), along(rect.max.y, rect.min.y, part.max.y)},
          {along(rect.min.x, rect.max.x, part.max.x), along(rect.max.y, rect.min.y, part.min.y)}};
}

// Drawn turned or slanted, neighbouring parts could leave a pixel uncovered or covered twice
// along their shared edges; straight, the edges lie on the same pixel rows and columns.
bool Straight(const glm::mat4& toTarget) { return toTarget[0][1] == 0.0f && toTarget[1][0] == 0.0f; }

// The point where a ray from the centre at an angle leaves the rectangle.
glm::vec2 EdgePoint(const UiRect& rect, float degrees) {
  const float radians = glm::radians(degrees);
  glm::vec2 d{std::cos(radians), std::sin(radians)};
  // Dividing by the larger component puts the direction on the edge of a square from -1 to 1,
  // which is then stretched to the rectangle. So 45 degrees meets the top-right corner whatever
  // the proportions.
  const float reach = std::max(std::abs(d.x), std::abs(d.y));
  return rect.center() + d / reach * (rect.size() * 0.5f);
}

// Builds a fan of triangles around the centre. With origin 2, clockwise and amount 0.25, the sweep
// runs from 90 to 0 degrees and splits at the corner at 45, giving two triangles.
void EmitRadial(UiBatch& batch, const Mapping& m, const FillSettings& fill, const PixelBuffer* texture) {
  // Bottom, right, top and left, as angles that grow counter-clockwise because y runs up; a
  // clockwise sweep is therefore negative.
  static constexpr float kOriginAngles[4] = {-90, 0, 90, 180};
  const float start = kOriginAngles[std::clamp(fill.origin, 0, 3)];
  const float sweep = 360.0f * std::clamp(fill.amount, 0.0f, 1.0f) * (fill.clockwise ? -1.0f : 1.0f);
  if (sweep == 0) return;
  const UiVertex centre = m.At(m.rect.center());
  // Break the sweep at the rectangle's corners so each triangle lies along one edge.
  float angle = start;
  const float end = start + sweep;
  const float step = sweep > 0 ? 1.0f : -1.0f;
  while ((end - angle) * step > 1e-4f) {
    float next = end;
    for (float corner = -315; corner <= 405; corner += 90) {
      if ((corner - angle) * step > 1e-4f && (next - corner) * step > 1e-4f) next = corner;
    }
    batch.AddTriangle(centre, m.At(EdgePoint(m.rect, angle)), m.At(EdgePoint(m.rect, next)), texture);
    angle = next;
  }
}

}  // namespace

glm::u8vec4 ToBytes(const glm::vec4& color) {
  // Adding 0.5 makes the cut to whole numbers round to nearest: 0.5 becomes 128. The clamp comes
  // first because values outside 0 to 1 would not fit a byte.
  glm::vec4 c = glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f;
  return glm::u8vec4(c);
}

// Has to run before the vertices are appended, since a new command takes the current vertex count
// as its first index. Only the last command can grow; joining an earlier one would change the
// drawing order.
void UiBatch::Use(const PixelBuffer* texture, uint32_t vertexCount) {
  if (commands_.empty() || commands_.back().texture != texture) {
    commands_.push_back({texture, static_cast<uint32_t>(vertices_.size()), 0});
  }
  commands_.back().count += vertexCount;
}

void UiBatch::AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, const PixelBuffer* texture) {
  Use(texture, 3);
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
}

void UiBatch::AddQuad(const UiVertex (&q)[4], const PixelBuffer* texture) {
  Use(texture, 6);
  // Two triangles share the diagonal from corner 0 to corner 2, so the corners must go round the
  // edge and not zigzag.
  vertices_.push_back(q[0]);
  vertices_.push_back(q[1]);
  vertices_.push_back(q[2]);
  vertices_.push_back(q[0]);
  vertices_.push_back(q[2]);
  vertices_.push_back(q[3]);
}

void EmitSprite(UiBatch& batch, const glm::mat4& toTarget, const UiRect& rect, const SpriteFrame* frame,
                const glm::vec4& color, const FillSettings& fill) {
  if (color.w <= 0) return;
  const PixelBuffer* texture;
  glm::vec2 uvMin, uvMax;
  if (frame) {
    texture = &frame->atlas->pixels();
    uvMin = frame->uvMin;
    uvMax = frame->uvMax;
  } else {
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    texture = &atlas.image();
    // Every corner gets the same texture point, so the colour is even. Using the glyph atlas lets
    // solid rectangles share a draw command with neighbouring text.
    uvMin = uvMax = atlas.solidUv();
  }
  const Mapping m{toTarget, rect, uvMin, uvMax, ToBytes(color)};
  if (fill.type != ImageType::Filled) {
    // Cutting a frame into its visible parts is kept for unturned frames; otherwise one quad
    // covers the whole rectangle.
    if (!frame || !Straight(toTarget)) {
      EmitRect(batch, m, rect, texture);
      return;
    }
    for (const FramePart& part : frame->VisibleParts()) EmitRect(batch, m, PartOf(rect, part), texture);
    return;
  }
  const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
  UiRect part = rect;
  switch (fill.method) {
    case FillMethod::Horizontal:
      // Origin 1 fills from the right and any other value from the left. For x from 0 to 200 and
      // amount 0.25, that is 150 to 200 or 0 to 50.
      if (fill.origin == 1) {
        part.min.x = rect.max.x - rect.size().x * amount;
      } else {
        part.max.x = rect.min.x + rect.size().x * amount;
      }
      EmitRect(batch, m, part, texture);
      break;
    case FillMethod::Vertical:
      if (fill.origin == 1) {
        part.min.y = rect.max.y - rect.size().y * amount;
      } else {
        part.max.y = rect.min.y + rect.size().y * amount;
      }
      EmitRect(batch, m, part, texture);
      break;
    case FillMethod::Radial360:
      // A full circle is the plain rectangle, so two triangles are enough.
      if (amount >= 1.0f) {
        EmitRect(batch, m, rect, texture);
      } else {
        EmitRadial(batch, m, fill, texture);
      }
      break;
  }
}

void EmitGlyphs(UiBatch& batch, const glm::mat4& toTarget, const std::vector<GlyphQuad>& glyphs,
                const glm::vec4& color) {
  if (color.w <= 0 || glyphs.empty()) return;
  const PixelBuffer* texture = &GlyphAtlas::Shared().image();
  const glm::u8vec4 bytes = ToBytes(color);
  for (const GlyphQuad& g : glyphs) {
    auto at = [&](float x, float y, float u, float v) {
      return UiVertex{glm::vec3(toTarget * glm::vec4(x, y, 0, 1)), {u, v}, bytes};
    };
    // Glyph texture corners pair min with min directly, without the vertical flip that Mapping::At
    // makes for sprites.
    UiVertex corners[4] = {at(g.min.x, g.min.y, g.uvMin.x, g.uvMin.y), at(g.max.x, g.min.y, g.uvMax.x, g.uvMin.y),
                           at(g.max.x, g.max.y, g.uvMax.x, g.uvMax.y), at(g.min.x, g.max.y, g.uvMin.x, g.uvMax.y)};
    batch.AddQuad(corners, texture);
  }
}

}  // namespace engine::ui
