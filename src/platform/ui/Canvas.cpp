/*
 * Turns a tree of nodes into placed rectangles, then draws and hit-tests them. Layout() sets the
 * scale, walks the active children depth first and refills graphics_ in that order. Emit() and
 * HitTest() read that list and the matrices stored in the placements, so a Layout() has to come
 * first. Canvas units run y upwards from the bottom-left corner, screen pixels y downwards from
 * the top-left.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBatch.h"
#include "platform/ui/UiPlacement.h"
#include "platform/ui/UiVisual.h"

namespace engine::ui {

MOLTARRA_COMPONENT(Canvas);

void Canvas::Describe(Fields& f) {
  f.Add("sortingOrder", &Canvas::sortingOrder).Add("referenceResolution", &Canvas::referenceResolution);
}

void Canvas::Layout(glm::ivec2 screenSize) {
  // A window of zero size would make the scale 0, and size() divides by it.
  screen_ = glm::max(screenSize, glm::ivec2(1));
  const glm::vec2 reference = glm::max(referenceResolution, glm::vec2(1.0f));
  // At 1920x720 the ratios are 1.5 and 1, so the scale is 1 and the canvas measures 1920x720
  // units.
  scale_ = std::min(screen_.x / reference.x, screen_.y / reference.y);
  graphics_.clear();
  const glm::vec2 canvasSize = size();
  UiPlacement* own = GetComponent<UiPlacement>();
  const glm::vec2 pivot = own ? own->pivot : glm::vec2(0.0f);
  const UiRect rect{-pivot * canvasSize, (1.0f - pivot) * canvasSize};
  // Cancels the pivot shift in rect, so canvas space starts at the bottom-left corner whatever the
  // pivot.
  const glm::mat4 toCanvas = glm::translate(glm::mat4(1.0f), glm::vec3(pivot * canvasSize, 0));
  if (own) own->SetLayout(rect, toCanvas);
  CollectGraphics(object());
  for (Node* child : node().children()) LayoutNode(*child, rect, toCanvas);
}

void Canvas::LayoutNode(Node& node, const UiRect& parentRect, const glm::mat4& parentToCanvas) {
  SceneObject& object = node.object();
  // Leaves out the whole subtree, whose placements keep their previous layout.
  if (!object.activeOwn()) return;
  if (auto* nested = object.GetComponent<UiRoot>(); nested && nested->enabled()) return;  // lays itself out
  UiPlacement* element = object.GetComponent<UiPlacement>();
  const glm::vec2 parentSize = parentRect.size();
  glm::vec2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f}, sizeBeyondAnchors{0, 0};
  if (element) {
    anchorMin = element->anchorMin;
    anchorMax = element->anchorMax;
    pivot = element->pivot;
    sizeBeyondAnchors = element->size;
  }
  const glm::vec2 cornerMin = parentRect.min + anchorMin * parentSize;
  const glm::vec2 cornerMax = parentRect.min + anchorMax * parentSize;
  // With anchors 0 and 1 in a parent 1280 wide, a size of -20 gives 1260; with equal anchors the
  // size stands alone.
  const glm::vec2 size = cornerMax - cornerMin + sizeBeyondAnchors;
  const glm::vec2 pivotAt = cornerMin + (cornerMax - cornerMin) * pivot + glm::vec2(node.localPosition());
  glm::mat4 toCanvas = glm::translate(parentToCanvas, glm::vec3(pivotAt, 0));
  toCanvas = toCanvas * glm::mat4_cast(node.localRotation());
  // Scale goes into the matrix and not into rect, so children inherit it while rect stays in
  // unscaled units.
  toCanvas = glm::scale(toCanvas, node.localScale());
  const UiRect rect{-pivot * size, (1.0f - pivot) * size};
  if (element) element->SetLayout(rect, toCanvas);
  // Collected before the children, so a parent is drawn beneath them and hit after them.
  CollectGraphics(object);
  for (Node* child : node.children()) LayoutNode(*child, rect, toCanvas);
}

void Canvas::CollectGraphics(SceneObject& object) {
  for (const auto& component : object.components()) {
    if (auto* graphic = dynamic_cast<UiVisual*>(component.get()); graphic && graphic->isLive()) {
      graphics_.push_back(graphic);
    }
  }
}

void Canvas::FitSizeGroups() {
  groupSizes_.clear();
  for (UiVisual* graphic : graphics_) {
    auto* text = dynamic_cast<Text*>(graphic);
    if (!text || text->sizeGroup <= 0 || !text->isLive() || !text->placement()) continue;
    const int fitted = text->FittingPixelSize(text->placement()->rect(), scale_);
    auto group = std::find_if(groupSizes_.begin(), groupSizes_.end(),
                              [text](const auto& entry) { return entry.first == text->sizeGroup; });
    if (group == groupSizes_.end()) {
      groupSizes_.emplace_back(text->sizeGroup, fitted);
    } else {
      // Texts of one group needing 24 and 18 pixels both get 18.
      group->second = std::min(group->second, fitted);
    }
  }
  for (UiVisual* graphic : graphics_) {
    auto* text = dynamic_cast<Text*>(graphic);
    if (!text) continue;
    // Stays 0 for texts outside a group, since only groups above 0 are recorded.
    int limit = 0;
    for (const auto& [group, size] : groupSizes_) {
      if (group == text->sizeGroup) limit = size;
    }
    text->LimitPixelSize(limit);
  }
}

void Canvas::Emit(UiBatch& batch) {
  // Comes before the drawing loop because a limit depends on all texts of its group.
  FitSizeGroups();
  glm::mat4 toScreen(1.0f);
  toScreen[0][0] = scale_;
  // Flips y: canvas y 0 lands on screen_.y, the bottom edge.
  toScreen[1][1] = -scale_;
  toScreen[3][1] = static_cast<float>(screen_.y);
  for (UiVisual* graphic : graphics_) {
    // Checked again because a graphic may have been switched off since the layout.
    if (!graphic->isLive()) continue;
    UiPlacement* element = graphic->placement();
    if (!element) continue;
    graphic->Emit(batch, toScreen * element->toCanvas(), element->rect(), scale_);
  }
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 screen) const {
  return {screen.x / scale_, (static_cast<float>(screen_.y) - screen.y) / scale_};
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 canvas) const {
  return {canvas.x * scale_, static_cast<float>(screen_.y) - canvas.y * scale_};
}

glm::vec2 Canvas::ScreenToLocal(const UiPlacement& element, glm::vec2 screen) const {
  // The inverse matrix undoes rotation and scale too, so a rotated element is tested against its
  // true outline.
  const glm::vec4 local = glm::inverse(element.toCanvas()) * glm::vec4(ScreenToCanvas(screen), 0, 1);
  return glm::vec2(local);
}

SceneObject* Canvas::HitTest(glm::vec2 screenPoint) {
  // Walks backwards through the drawing order, so the graphic on top wins.
  for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
    UiVisual* graphic = *it;
    if (!graphic->catchesPointer || !graphic->isLive()) continue;
    UiPlacement* element = graphic->placement();
    if (element && element->rect().Contains(ScreenToLocal(*element, screenPoint))) return &graphic->object();
  }
  return nullptr;
}

}  // namespace engine::ui
