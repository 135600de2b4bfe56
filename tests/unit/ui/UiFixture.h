#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiBatch.h"
#include "platform/ui/UiPlacement.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace engine::ui::testing {

// A headless engine with one canvas laid out at the reference size, looked at as in a window.
class UiTest : public testing_support::EngineTest {
 protected:
  UiTest() {
    engine().SetWatched(true);
    canvasObject = CreateObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
  }

  UiSystem& ui() { return UiSystem::Current(); }

  // A widget of a fixed size whose pivot (its centre) sits at `position` from an anchor
  // point of the parent (the canvas when none is given).
  template <class W>
  W* Widget(const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size, SceneObject* parent = nullptr) {
    SceneObject* object = CreateObject(name, &(parent ? parent : canvasObject)->node());
    auto* rect = object->AddComponent<UiPlacement>();
    rect->Place(anchor, position, size);
    return object->AddComponent<W>();
  }

  // The canvas is laid out with y up from the bottom-left; screens count y down from the top.
  glm::vec2 Screen(glm::vec2 canvasPoint) const { return canvas->CanvasToScreen(canvasPoint); }

  // The screen area the batch's triangles cover, overlaps counted twice.
  static float DrawnArea(const UiBatch& batch) {
    float area = 0;
    for (size_t i = 0; i + 2 < batch.vertices().size(); i += 3) {
      glm::vec2 a(batch.vertices()[i].position), b(batch.vertices()[i + 1].position),
          c(batch.vertices()[i + 2].position);
      area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
  }

  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace engine::ui::testing
