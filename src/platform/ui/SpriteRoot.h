#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/UiRoot.h"

namespace engine {
class Node;
}

namespace engine::ui {

class Widget2D;

// The root of the 2D sprite and label toolkit. Widgets under it are placed by their nodes
// in world units; one unit is one pixel of a screen manualHeight pixels high, centred on
// the root (y up), and the whole is scaled to the window's height. Widgets draw in order
// of depth (then of the hierarchy); the pointer hits their 2D colliders.
class SpriteRoot : public UiRoot {
 public:
  float manualHeight = 720.0f;

  static void Describe(Fields& f);

  void Layout(glm::ivec2 screenSize) override;
  void Emit(UiBatch& batch) override;
  SceneObject* HitTest(glm::vec2 screenPoint) override;

  // Screen pixels per unit.
  float pixelsPerUnit() const { return scale_; }
  // Between screen pixels (origin top-left) and world points on the root's plane.
  glm::vec3 FromScreen(glm::vec2 screen) const;
  glm::vec2 ToScreen(const glm::vec3& world) const;

  struct Entry {
    Widget2D* widget;
    float alpha;  // product of the alpha animators above the widget
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  void Collect(Node& node, float alpha);
  glm::mat4 WorldToScreen() const;

  std::vector<Entry> entries_;
  glm::ivec2 screen_{1280, 720};
  float scale_ = 1.0f;
};

}  // namespace engine::ui
