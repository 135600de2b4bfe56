#pragma once
#include "platform/core/Object.h"

namespace engine {

class FrameStatistics;
class SceneObject;
namespace ui {
class Text;
}

// The small panel of frame figures that F3 shows and hides: the last two seconds'
// frame times and where they went. Made on first use, as a canvas in the scene that
// outlives scene loads, and refreshed twice a second while it shows.
class FrameOverlay {
 public:
  void Toggle();
  bool visible() const;
  void Update(const FrameStatistics& statistics);

 private:
  void Build();

  Ref<SceneObject> root_;
  Ref<ui::Text> text_;
  double shownFrameTime_ = 0;  // frame time summed since the last refresh
};

}  // namespace engine
