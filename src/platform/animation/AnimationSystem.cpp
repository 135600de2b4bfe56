/*
 * Holds references to the Animation and Animator components added to it. Once a frame it drops the
 * empty ones, then advances the live ones by the frame time, Animations before Animators.
 */
#include "platform/animation/AnimationSystem.h"

#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"

namespace engine {

AnimationSystem& AnimationSystem::Current() { return Engine::Current().System<AnimationSystem>(); }

void AnimationSystem::Add(Animation& animation) { animations_.emplace_back(&animation); }
void AnimationSystem::Add(Animator& animator) { animators_.emplace_back(&animator); }

void AnimationSystem::AfterFrame() {
  float dt = Engine::Current().time().frameTime();
  std::erase_if(animations_, [](const Ref<Animation>& a) { return !a; });
  std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
  // By index, since an Advance that adds a component may reallocate the list; one added this way
  // is reached in the same pass.
  for (size_t i = 0; i < animations_.size(); ++i) {
    Animation* animation = animations_[i].Get();
    if (animation && animation->isLive()) animation->Advance(dt);
  }
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* animator = animators_[i].Get();
    if (animator && animator->isLive()) animator->Advance(dt);
  }
}

}  // namespace engine
