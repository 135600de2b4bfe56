#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// Two stars that come up one after the other when their card is first shown.
class starManager : public engine::Component {
 public:
  static constexpr float kFirstStarAt = 0.3f;
  static constexpr float kSecondStarAt = 0.5f;

  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> starObj01;
  engine::Ref<engine::SceneObject> starObj02;

  void OnStart() override;

  void StarObj01();
  void StarObj02();
};

}  // namespace moltarra
