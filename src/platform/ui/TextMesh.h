#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/TextCache.h"
#include "platform/ui/UiTypes.h"

namespace engine::ui {

class UiBatch;

// Text standing in the 3D world at its node, reading along the node's x axis with y up
// (seen from in front, looking along the node's forward axis). A line is characterSize
// world units high at scale 1; anchor places the text around the node.
class TextMesh : public Component, public ColorTarget {
 public:
  std::string text;
  std::string font = "DejaVuSans";
  int fontSize = 48;  // pixels the glyphs are rendered at
  float characterSize = 0.5f;
  TextAlign anchor = TextAlign::Center;
  float lineSpacing = 1.0f;
  glm::vec4 color{1.0f};

  static void Describe(Fields& f);

  void SetText(std::string_view value) {
    if (text != value) text.assign(value.data(), value.size());
  }
  glm::vec4 GetColor() const override { return color; }
  void SetColor(const glm::vec4& c) override { color = c; }

  void OnEnable() override;
  void OnDisable() override;

  // Adds the glyphs in world units.
  void Emit(UiBatch& batch);
  void UpdateLayout();
  const TextCache& cache() const { return cache_; }

 private:
  TextCache cache_;
};

}  // namespace engine::ui
