#pragma once
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"

namespace engine {

class Animation;
class Animator;

// Moves every running Animation and Animator once a frame, after the per-frame hooks
// and sequences and before the late hooks (so cameras see this frame's pose).
class AnimationSystem : public EngineSystem {
 public:
  static AnimationSystem& Current();

  void Add(Animation& animation);
  void Add(Animator& animator);
  void AfterFrame() override;

 private:
  std::vector<Ref<Animation>> animations_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
