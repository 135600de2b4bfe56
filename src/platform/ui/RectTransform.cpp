/*
 * Places a UI rectangle by anchors, pivot and size. The position is not stored here but is the x
 * and y of the node's local position, whose z the setter keeps.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/ComponentRegistry.h"

namespace engine::ui {

MOLTARRA_COMPONENT(RectTransform);

void RectTransform::Describe(Fields& f) {
  f.Add("anchorMin", &RectTransform::anchorMin)
      .Add("anchorMax", &RectTransform::anchorMax)
      .Add("pivot", &RectTransform::pivot)
      .Add("sizeDelta", &RectTransform::sizeDelta);
}

glm::vec2 RectTransform::anchoredPosition() const { return glm::vec2(node().localPosition()); }

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
  node().SetLocalPosition({position, node().localPosition().z});
}

void RectTransform::Stretch(glm::vec2 insetMin, glm::vec2 insetMax) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  // With insets 10 and 30 and pivot 0.5, the size is 40 less than the parent's and the pivot moves
  // by 5 - 15 = -10.
  sizeDelta = -(insetMin + insetMax);
  // The pivot moves with the insets so that each edge keeps its own inset.
  SetAnchoredPosition(insetMin * (1.0f - pivot) - insetMax * pivot);
}

void RectTransform::Place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size, glm::vec2 newPivot) {
  anchorMin = anchorMax = anchor;
  pivot = newPivot;
  sizeDelta = size;
  SetAnchoredPosition(position);
}

}  // namespace engine::ui
