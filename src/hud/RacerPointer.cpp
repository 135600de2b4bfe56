/*
 * Keeps a marker over its racer: OnStart fixes the world height, and OnFrame copies just the
 * racer's x and z.
 */
#include "hud/RacerPointer.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"

namespace moltarra {

MOLTARRA_COMPONENT(RacerPointer);

void RacerPointer::Describe(engine::Fields& f) {
  f.Add("target", &RacerPointer::target).Add("height", &RacerPointer::height);
}

// Counted from the marker's own starting height, not the racer's: y 2 and height 25 give 27.
void RacerPointer::OnStart() { wantedHeight_ = node().position().y + height; }

void RacerPointer::OnFrame() {
  engine::SceneObject* racer = target.Get();
  if (!racer) return;
  const glm::vec3 below = racer->node().position();
  node().SetPosition({below.x, wantedHeight_, below.z});
}

}  // namespace moltarra
