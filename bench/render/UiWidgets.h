#pragma once
#include <vector>

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Text;
class UiImage;
}  // namespace engine::ui

// The UI of a busy race screen for the render benchmark: a canvas with `count` widgets
// (labels, gauges, filled bars, buttons with labels, panels) in the active scene.
struct UiWidgetSet {
  engine::SceneObject* canvas = nullptr;
  std::vector<engine::ui::Text*> texts;
  std::vector<engine::ui::UiImage*> images;
  int widgets = 0;
};
UiWidgetSet CreateUiWidgets(int count = 200);

// Changes one label and one gauge, as the HUD does each frame with a moving speed.
void UpdateSomeUiWidgets(UiWidgetSet& set, int frame);

// Heap allocations (operator new calls) made so far by this program; counting them over
// frames shows whether a steady UI allocates.
long HeapAllocations();

// Prints the UI's cost per frame and its allocations per frame over steady frames.
void RunUiWidgetBenchmark();
