#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// A marker that hovers at a fixed height over its racer, following it across the ground
// plane; the minimap shows it.
class RacerPointer : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> target;
  float height = 25;

  void OnStart() override;
  void OnFrame() override;

  float wantedHeight() const { return wantedHeight_; }

 private:
  float wantedHeight_ = 0;
};

}  // namespace moltarra
