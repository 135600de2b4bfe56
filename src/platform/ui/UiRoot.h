#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace engine::ui {

class UiBatch;

// The top of a tree of UI widgets that is drawn over the 3D frame: a canvas, or a root of
// the 2D sprite toolkit. Roots draw in order of sortingOrder (higher on top).
class UiRoot : public Component {
 public:
  int sortingOrder = 0;

  void OnEnable() override;
  void OnDisable() override;

  // Places every element for a screen of this size (pixels).
  virtual void Layout(glm::ivec2 screenSize) = 0;
  // Adds the visible widgets to the batch in screen pixels (origin top-left, y down).
  virtual void Emit(UiBatch& batch) = 0;
  // The object hit at a screen point (the top-most), or null.
  virtual SceneObject* HitTest(glm::vec2 screenPoint) = 0;
};

}  // namespace engine::ui
