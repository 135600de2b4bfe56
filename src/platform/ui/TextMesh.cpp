/*
 * Lays out a text in glyph pixels and draws it in world units at its node. While enabled it is
 * registered with the UiSystem, and Emit brings the cached layout up to date before drawing.
 */
#include "platform/ui/TextMesh.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/ui/UiBatch.h"
#include "platform/ui/UiSystem.h"

namespace engine::ui {

MOLTARRA_COMPONENT(TextMesh);

void TextMesh::Describe(Fields& f) {
  f.Add("text", &TextMesh::text)
      .Add("font", &TextMesh::font)
      .Add("fontSize", &TextMesh::fontSize)
      .Add("characterSize", &TextMesh::characterSize)
      .Add("anchor", &TextMesh::anchor)
      .Add("lineSpacing", &TextMesh::lineSpacing)
      .Add("color", &TextMesh::color);
}

void TextMesh::OnEnable() { UiSystem::Current().AddTextMesh(*this); }
void TextMesh::OnDisable() { UiSystem::Current().RemoveTextMesh(*this); }

void TextMesh::UpdateLayout() {
  TextCache::Request request;
  request.text = &text;
  request.font = &font;
  request.pixelSize = std::clamp(fontSize, 1, 512);
  // With an empty box the anchor works around the node's origin: centred text spreads equally to
  // both sides of it.
  request.box = glm::vec2(0.0f);
  request.anchor = anchor;
  request.wrap = false;
  request.lineSpacing = lineSpacing;
  cache_.Update(request);
}

void TextMesh::Emit(UiBatch& batch) {
  UpdateLayout();
  if (cache_.glyphs().empty()) return;
  // The clamp must match UpdateLayout's, or the text changes size. The defaults 0.5 and 48 give
  // 1/96 unit per pixel.
  const float unitsPerPixel = characterSize / static_cast<float>(std::clamp(fontSize, 1, 512));
  const glm::mat4 toWorld = glm::scale(node().localToWorld(), glm::vec3(unitsPerPixel));
  EmitGlyphs(batch, toWorld, cache_.glyphs(), color);
}

}  // namespace engine::ui
