#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class Statistics;

// On the player's racer: turns the arrow in the player's view (the scene object
// "WaypointArrow") towards the racer's next path node, so the player sees where the
// track goes. The arrow is put away once the racer is out of the race, while its camera
// is off and while a replay plays.
class WaypointArrow : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  float rotateSpeed = 2;

  void OnStart() override;
  void OnFrame() override;

  engine::SceneObject* arrow() const { return waypointArrow.Get(); }

 private:
  bool ArrowWanted() const;
  void TurnTowards(const engine::SceneObject& node);

  engine::Ref<Statistics> _stats;
  engine::Ref<engine::SceneObject> waypointArrow;
};

}  // namespace moltarra
