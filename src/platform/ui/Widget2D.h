#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/UiTypes.h"

namespace engine::ui {

class UiBatch;

// Base of the toolkit's drawn widgets (sprites, labels): a rectangle of width x height
// units around the node, placed by pivot (0..1 in each direction), with a colour.
class Widget2D : public Component, public ColorTarget, public Tintable {
 public:
  glm::vec4 color{1.0f};
  float width = 0.0f;  // 0: the widget's natural size (the sprite's pixels, the text's extent)
  float height = 0.0f;
  glm::vec2 pivot{0.5f, 0.5f};
  int depth = 0;

  static void Describe(Fields& f);
  static void DescribeWidget(Fields& f) { Describe(f); }  // older name; the registry adds these by itself

  glm::vec4 GetColor() const override { return color; }
  void SetColor(const glm::vec4& c) override { color = c; }
  void SetTint(const glm::vec4& tint) override { tint_ = tint; }
  glm::vec4 drawColor(float alpha) const { return color * tint_ * glm::vec4(1, 1, 1, alpha); }

  virtual glm::vec2 naturalSize() { return {0, 0}; }
  glm::vec2 size();
  // The rectangle in the node's units.
  virtual UiRect localRect();

  // toScreen maps the node's units to screen pixels.
  virtual void Emit(UiBatch& batch, const glm::mat4& toScreen, float alpha, float pixelsPerUnit) = 0;

 private:
  glm::vec4 tint_{1.0f};
};

}  // namespace engine::ui
