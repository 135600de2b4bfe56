/*
 * Stores a UI element's anchors, pivot and size, and keeps its offset in the node's local
 * position, so moving the node moves the element.
 */
#include "platform/ui/UiPlacement.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"

namespace engine::ui {

MOLTARRA_COMPONENT(UiPlacement);

void UiPlacement::Describe(Fields& f) {
  f.Add("anchorMin", &UiPlacement::anchorMin)
      .Add("anchorMax", &UiPlacement::anchorMax)
      .Add("pivot", &UiPlacement::pivot)
      .Add("size", &UiPlacement::size);
}

glm::vec2 UiPlacement::offset() const { return glm::vec2(node().localPosition()); }

// Keeps the node's z, as only x and y belong to the layout.
void UiPlacement::SetOffset(glm::vec2 position) { node().SetLocalPosition({position, node().localPosition().z}); }

void UiPlacement::Stretch(glm::vec2 insetMin, glm::vec2 insetMax) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  // Insets of 10 left and 30 right give a width of -40 and, with pivot 0.5, an offset of -10: in a
  // parent 100 wide the element spans 10 to 70.
  size = -(insetMin + insetMax);
  // The pivot moves with the insets so that each edge keeps its own inset.
  SetOffset(insetMin * (1.0f - pivot) - insetMax * pivot);
}

void UiPlacement::Place(glm::vec2 anchor, glm::vec2 position, glm::vec2 newSize, glm::vec2 newPivot) {
  anchorMin = anchorMax = anchor;
  pivot = newPivot;
  size = newSize;
  SetOffset(position);
}

}  // namespace engine::ui
