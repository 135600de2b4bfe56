#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/UiTypes.h"

namespace engine::ui {

// A UI element's rectangle, placed in its parent's rectangle by anchors. Units are
// canvas units (the canvas is laid out for 1280x720), y up. The anchors are fractions of
// the parent's rectangle; the element's pivot sits at the point between them given by
// the pivot fractions, moved by the node's local position (the anchored position). Its
// size is the distance between the anchors plus size. The node's local rotation and
// scale turn and scale the element about its pivot.
class UiPlacement : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 size{100.0f, 100.0f};

  static void Describe(Fields& f);

  glm::vec2 offset() const;
  void SetOffset(glm::vec2 position);
  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Stretches over the parent with the given insets from its corners (left-bottom,
  // right-top; positive values move inwards).
  void Stretch(glm::vec2 insetMin = {0, 0}, glm::vec2 insetMax = {0, 0});
  // A fixed-size element whose pivot sits at an anchor point of the parent.
  void Place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f});

  // Results of the last layout: the rectangle around the pivot, and the matrix from
  // this element's units to canvas units.
  const UiRect& rect() const { return rect_; }
  const glm::mat4& toCanvas() const { return toCanvas_; }
  void SetLayout(const UiRect& rect, const glm::mat4& toCanvas) {
    rect_ = rect;
    toCanvas_ = toCanvas;
  }

 private:
  UiRect rect_;
  glm::mat4 toCanvas_{1.0f};
};

}  // namespace engine::ui
