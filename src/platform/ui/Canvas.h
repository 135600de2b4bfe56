#pragma once
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/UiRoot.h"
#include "platform/ui/UiTypes.h"

namespace engine {
class Node;
}

namespace engine::ui {

class UiVisual;
class UiPlacement;

// A screen-space canvas. Its layout is made for referenceResolution (1280x720) and scaled
// to the window by the smaller of the two ratios, so the whole reference layout always
// fits; on a wider or taller window the canvas gains room on that side and anchored
// elements move out to the edges. Children are UI elements placed by RectTransforms;
// objects without one fill their parent's rectangle.
class Canvas : public UiRoot {
 public:
  glm::vec2 referenceResolution{1280.0f, 720.0f};

  static void Describe(Fields& f);

  void Layout(glm::ivec2 screenSize) override;
  void Emit(UiBatch& batch) override;
  SceneObject* HitTest(glm::vec2 screenPoint) override;

  // Screen pixels per canvas unit.
  float scaleFactor() const { return scale_; }
  // The canvas's size in canvas units.
  glm::vec2 size() const { return glm::vec2(screen_) / scale_; }
  glm::vec2 ScreenToCanvas(glm::vec2 screen) const;
  glm::vec2 CanvasToScreen(glm::vec2 canvas) const;
  // A screen point in an element's own units (relative to its pivot).
  glm::vec2 ScreenToLocal(const UiPlacement& element, glm::vec2 screen) const;
  // Graphics in drawing order (from the last layout).
  const std::vector<UiVisual*>& graphics() const { return graphics_; }

 private:
  void LayoutNode(Node& node, const UiRect& parentRect, const glm::mat4& parentToCanvas);
  void CollectGraphics(SceneObject& object);
  // Each text size group's size: the smallest that any of its texts needs to fit.
  void FitSizeGroups();

  std::vector<UiVisual*> graphics_;
  std::vector<std::pair<int, int>> groupSizes_;  // group, pixel size
  glm::ivec2 screen_{1280, 720};
  float scale_ = 1.0f;
};

}  // namespace engine::ui
