#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Object.h"

namespace engine {

class SceneObject;
class Component;
struct FieldInfo;

// Plays named clips on a node tree and blends them: the engine of Animation and
// Animator. Each playing clip has a weight; cross-fades move the weights linearly;
// where the weights add up to less than one, the rest pose (the values before any
// clip touched them) makes up the difference.
class ClipPlayer {
 public:
  struct State {
    std::string name;
    AnimationClipPtr clip;
    float time = 0;  // seconds into the clip (unwrapped)
    float speed = 1;
    float weight = 0;
    WrapMode wrapMode = WrapMode::Default;  // Default: the player's defaultWrap
    bool playing = false;

    float length() const { return clip ? clip->length : 0.0f; }
    float normalizedTime() const { return length() > 0 ? time / length() : 1.0f; }

   private:
    friend class ClipPlayer;
    float targetWeight = 0;
    float fadeSpeed = 0;        // weight per second; 0 jumps
    bool finishing = false;     // a once-clip that reached its end this frame
    std::vector<int> bindings;  // per track of the clip
  };

  WrapMode defaultWrap = WrapMode::Once;

  // Adds a clip (or replaces the one of the same name).
  State& Add(std::string name, AnimationClipPtr clip);
  State* Find(std::string_view name);
  const State* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<State>>& states() const { return states_; }

  // Each returns false when there is no state of that name.
  bool Play(std::string_view name);
  bool BlendTo(std::string_view name, float fadeLength);
  bool PlayQueued(std::string_view name);
  // The same for a state of this player, found beforehand.
  bool Play(State& chosen);
  bool BlendTo(State& chosen, float fadeLength);
  bool Rewind(std::string_view name);
  void Stop();
  bool Stop(std::string_view name);
  bool IsPlaying(std::string_view name) const;
  bool isPlaying() const;

  // Advances time and fades by dt, then writes the blended pose under root. Unless `seen`,
  // a pose that only moves what is drawn (nodes with no physics part below them, no
  // component fields) is left unwritten; the next pose written is that of the times then.
  void Update(float dt, SceneObject& root, bool seen = true);
  // Writes the pose of the current times without advancing.
  void Apply(SceneObject& root);

 private:
  struct Binding {
    std::string path;
    AnimationClip::Property property;
    std::string component, field;
    bool resolved = false;
    bool missing = false;
    Ref<SceneObject> object;
    Ref<Component> target;
    const FieldInfo* fieldInfo = nullptr;
    glm::vec4 rest{0.0f};
    glm::vec4 sum{0.0f};
    float weight = 0;
  };

  WrapMode WrapOf(const State& state) const;
  float SampleTime(const State& state) const;
  void Advance(float dt);
  void StartQueued(float overshoot);
  int BindingFor(const AnimationClip::Track& track);
  bool Resolve(Binding& binding, SceneObject& root);
  void Accumulate(const State& state);
  void Write(Binding& binding);
  bool OnlyDrawn(SceneObject& root);

  std::vector<std::unique_ptr<State>> states_;
  std::vector<std::string> queue_;
  std::vector<Binding> bindings_;
  float pendingOvershoot_ = 0;  // how far the clips that ended this frame ran past their end
  // Whether the poses only move what is drawn, as found at these changes of the root's tree
  // and this many states.
  bool onlyDrawn_ = false;
  uint64_t onlyDrawnChecked_ = ~uint64_t{0};
  size_t onlyDrawnStates_ = 0;
};

}  // namespace engine
