#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/Component.h"

namespace engine {

// One state of an Animator: a clip played at a speed, looping or once; a state that
// plays once moves on to `next` (when set) at its end.
struct AnimatorState {
  std::string name;
  AnimationClipPtr clip;  // may be empty: a state that holds the pose
  float speed = 1;
  bool loop = true;
  std::string next;

  static void Describe(Fields& f) {
    f.Add("name", &AnimatorState::name)
        .Add("clip", &AnimatorState::clip)
        .Add("speed", &AnimatorState::speed)
        .Add("loop", &AnimatorState::loop)
        .Add("next", &AnimatorState::next);
  }
};

// A small state machine of clips played by state name: Play("Panel Open") jumps
// there, BlendTo blends over. Before the first frame it enters defaultState (or the
// first state).
class Animator : public Component {
 public:
  std::vector<AnimatorState> states;
  std::string defaultState;
  float speed = 1;

  static void Describe(Fields& f);

  // False (with one error line per unknown name) when there is no such state.
  bool Play(std::string_view stateName);
  bool BlendTo(std::string_view stateName, float duration);
  const std::string& currentStateName() const { return current_; }
  bool IsInState(std::string_view stateName) const { return current_ == stateName; }
  bool HasState(std::string_view stateName) const;
  // Time in the current state as a fraction of its clip (1 = one pass).
  float normalizedTime();

  void OnCreate() override;
  void OnStart() override;
  void Advance(float dt);

 private:
  void BuildStates();
  const AnimatorState* FindState(std::string_view stateName) const;
  bool Enter(std::string_view stateName, float fade);

  ClipPlayer player_;
  size_t builtStates_ = 0;
  std::string current_;
  std::unordered_set<std::string> reportedUnknown_;
};

}  // namespace engine
