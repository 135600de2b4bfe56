#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/UiTypes.h"

namespace engine::ui {

class UiPlacement;
class UiBatch;

// Base of the canvas widgets that draw (images, panels, texts). Each has a UiPlacement
// on its object (one is added when missing).
class UiVisual : public Component, public ColorTarget, public Tintable {
 public:
  glm::vec4 color{1.0f};
  // Whether the pointer can hit this widget (and so the widget or its parents get events).
  bool catchesPointer = true;

  static void Describe(Fields& f);
  static void DescribeGraphic(Fields& f) { Describe(f); }  // older name; the registry adds these by itself

  void OnCreate() override;
  UiPlacement* placement();

  glm::vec4 GetColor() const override { return color; }
  void SetColor(const glm::vec4& c) override { color = c; }
  void SetTint(const glm::vec4& tint) override { tint_ = tint; }
  glm::vec4 drawColor() const { return color * tint_; }

  // Adds this widget's triangles; toScreen maps its units to screen pixels and
  // pixelsPerUnit is the canvas scale.
  virtual void Emit(UiBatch& batch, const glm::mat4& toScreen, const UiRect& rect, float pixelsPerUnit) = 0;

 private:
  glm::vec4 tint_{1.0f};
};

}  // namespace engine::ui
