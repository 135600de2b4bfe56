/*
 * Advances a set of named clips and mixes their tracks into one pose. Update moves times and fade
 * weights on, then Apply clears the sums of each target, resolves the targets of the showing
 * clips, adds their weighted samples and writes the results. Clips that drive the same node
 * property or component field share one Binding, and that is where their weights meet. Play,
 * BlendTo and Stop change the player's own records; nodes and fields change in Apply.
 */
#include "platform/animation/ClipPlayer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Numbers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWheel.h"
#include "platform/physics/RigidBody.h"

namespace engine {

namespace {

using Property = AnimationClip::Property;

// Clip times add up frame by frame in floats; this much short of the end counts as the end.
constexpr float kEndTolerance = 1e-4f;

// Lands exactly on the target instead of passing it, so Advance can compare a weight with its
// target by plain equality.
float StepTowards(float value, float target, float step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

}  // namespace

// ---- states ---------------------------------------------------------------------

ClipPlayer::State& ClipPlayer::Add(std::string name, AnimationClipPtr clip) {
  State* state = Find(name);
  if (!state) {
    states_.push_back(std::make_unique<State>());
    state = states_.back().get();
    state->name = std::move(name);
  }
  // Replacing the clip of an existing state keeps its time, speed, weight and playing flag, but
  // takes the new clip's wrap mode and rebuilds the bindings, which must match the clip's tracks
  // one for one.
  state->clip = std::move(clip);
  state->wrapMode = state->clip ? state->clip->wrapMode : WrapMode::Default;
  state->bindings.clear();
  if (state->clip) {
    for (const auto& track : state->clip->tracks) state->bindings.push_back(BindingFor(track));
  }
  return *state;
}

ClipPlayer::State* ClipPlayer::Find(std::string_view name) {
  for (auto& state : states_) {
    if (state->name == name) return state.get();
  }
  return nullptr;
}

const ClipPlayer::State* ClipPlayer::Find(std::string_view name) const {
  return const_cast<ClipPlayer*>(this)->Find(name);
}

bool ClipPlayer::Play(std::string_view name) {
  State* target = Find(name);
  return target && Play(*target);
}

bool ClipPlayer::Play(State& chosen) {
  State* target = &chosen;
  // A direct Play or a BlendTo drops whatever was queued; StartQueued has to work around this.
  queue_.clear();
  for (auto& state : states_) {
    if (state.get() == target) continue;
    state->playing = false;
    state->finishing = false;
    state->weight = 0;
  }
  // A clip that is already playing goes on from where it is; a stopped one starts over. Call
  // Rewind as well to restart a running clip.
  if (!target->playing) target->time = 0;
  target->playing = true;
  target->finishing = false;
  target->weight = target->targetWeight = 1;
  target->fadeSpeed = 0;
  return true;
}

bool ClipPlayer::BlendTo(std::string_view name, float fadeLength) {
  State* target = Find(name);
  return target && BlendTo(*target, fadeLength);
}

bool ClipPlayer::BlendTo(State& chosen, float fadeLength) {
  if (fadeLength <= 0) return Play(chosen);
  State* target = &chosen;
  queue_.clear();
  // Weight per second: a fade of 0.5 s gives 2, so a frame of 0.1 s moves each weight by 0.2.
  float speed = 1.0f / fadeLength;
  for (auto& state : states_) {
    if (state.get() == target || !state->playing) continue;
    state->targetWeight = 0;
    state->fadeSpeed = speed;
  }
  // A target that is still playing, perhaps half faded out, keeps its time and weight and rises
  // from there, which avoids a jump in the pose.
  if (!target->playing) {
    target->time = 0;
    target->weight = 0;
  }
  target->playing = true;
  target->finishing = false;
  target->targetWeight = 1;
  target->fadeSpeed = speed;
  return true;
}

bool ClipPlayer::PlayQueued(std::string_view name) {
  if (!Find(name)) return false;
  // With nothing playing there is no end to wait for, so the clip starts at once.
  if (!isPlaying()) return Play(name);
  queue_.emplace_back(name);
  return true;
}

bool ClipPlayer::Rewind(std::string_view name) {
  State* state = Find(name);
  if (!state) return false;
  state->time = 0;
  return true;
}

void ClipPlayer::Stop() {
  queue_.clear();
  for (auto& state : states_) {
    state->playing = false;
    state->finishing = false;
    state->weight = 0;
    state->time = 0;
  }
}

bool ClipPlayer::Stop(std::string_view name) {
  State* state = Find(name);
  if (!state) return false;
  state->playing = false;
  state->finishing = false;
  state->weight = 0;
  state->time = 0;
  return true;
}

bool ClipPlayer::IsPlaying(std::string_view name) const {
  const State* state = Find(name);
  return state && state->playing;
}

bool ClipPlayer::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->playing; });
}

// ---- time -----------------------------------------------------------------------------

WrapMode ClipPlayer::WrapOf(const State& state) const {
  // The state's own mode wins, then the player's defaultWrap; if both are Default the clip plays
  // once.
  WrapMode wrap = state.wrapMode == WrapMode::Default ? defaultWrap : state.wrapMode;
  return wrap == WrapMode::Default ? WrapMode::Once : wrap;
}

float ClipPlayer::SampleTime(const State& state) const {
  float length = state.length();
  if (length <= 0) return 0;
  // state.time itself stays unwrapped, so normalizedTime goes on counting passes of a loop. Once
  // and ClampForever both clamp here; they differ in Advance, where Once ends the clip and
  // ClampForever keeps it playing on its last pose.
  switch (WrapOf(state)) {
    case WrapMode::Loop:
      return math::Repeat(state.time, length);
    case WrapMode::PingPong:
      return math::PingPong(state.time, length);
    default:
      return std::clamp(state.time, 0.0f, length);
  }
}

void ClipPlayer::Advance(float dt) {
  for (auto& state : states_) state->finishing = false;
  float overshoot = 0;
  for (auto& state : states_) {
    if (!state->playing) continue;
    state->time += dt * state->speed;
    if (state->weight != state->targetWeight) {
      state->weight = state->fadeSpeed > 0 ? StepTowards(state->weight, state->targetWeight, state->fadeSpeed * dt)
                                           : state->targetWeight;
    }
    // A clip that has faded out stops without `finishing`, as it has no weight left to show.
    if (state->targetWeight <= 0 && state->weight <= 0) {
      state->playing = false;  // faded out
      continue;
    }
    bool once = WrapOf(*state) == WrapMode::Once;
    // A clip played backwards ends at 0 instead of at its length. Without a clip the length is 0,
    // so a once-state played forwards ends on its first advance.
    bool atEnd = state->speed >= 0 ? state->time >= state->length() - kEndTolerance : state->time <= kEndTolerance;
    if (once && atEnd) {
      // How far the time ran past the end: a clip of 1.0 s at time 1.03 leaves 0.03. If several
      // clips end in one frame the largest counts.
      overshoot = std::max(overshoot, std::fabs(state->speed >= 0 ? state->time - state->length() : state->time));
      state->playing = false;
      state->finishing = true;  // shows its last pose this frame
    }
  }
  pendingOvershoot_ = overshoot;
}

void ClipPlayer::StartQueued(float overshoot) {
  std::string next = queue_.front();
  queue_.erase(queue_.begin());
  // Play clears the queue, so the remaining names are set aside and put back afterwards.
  auto rest = std::move(queue_);
  Play(next);
  queue_ = std::move(rest);
  // The leftover time goes into the next clip, so a chain of clips doesn't lose part of a frame at
  // each join. An overshoot of 0.03 at speed 2 starts it at 0.06.
  if (State* state = Find(next)) state->time = overshoot * state->speed;
}

void ClipPlayer::Update(float dt, SceneObject& root, bool seen) {
  const bool write = seen || !OnlyDrawn(root);
  // Time, fades and the queue move on whether or not the pose is written, so an unseen clip still
  // ends when it should.
  Advance(dt);
  if (write) Apply(root);
  // The queue waits until nothing plays at all, so a looping clip holds it back until it is
  // stopped or fades out.
  if (!queue_.empty() && !isPlaying()) {
    // The ended clip has left its last pose; the queued one starts from there.
    StartQueued(pendingOvershoot_);
    if (write) Apply(root);
  }
}

// A pose that moves a collider, a body or a wheel, or sets a component's field, may
// change the game; one that moves only drawn nodes changes nothing but the picture.
bool ClipPlayer::OnlyDrawn(SceneObject& root) {
  const uint64_t tree = root.node().treeChanges();
  // Searching the tree each frame would be costly, so the answer is kept until the tree's change
  // count or the number of states differs.
  if (onlyDrawnChecked_ == tree && onlyDrawnStates_ == states_.size()) return onlyDrawn_;
  onlyDrawnChecked_ = tree;
  onlyDrawnStates_ = states_.size();
  onlyDrawn_ = true;
  for (const auto& state : states_) {
    if (!state->clip) continue;
    for (const auto& track : state->clip->tracks) {
      if (track.property == Property::Field) onlyDrawn_ = false;
    }
  }
  if (onlyDrawn_) {
    onlyDrawn_ = !root.FindInChildren<Collider>(true) && !root.FindInChildren<RigidBody>(true) &&
                 !root.FindInChildren<PhysicsWheel>(true);
  }
  return onlyDrawn_;
}

// ---- pose -----------------------------------------------------------------------------------

int ClipPlayer::BindingFor(const AnimationClip::Track& track) {
  // Clips with the same target get the same index, so their weights add up in one place. Indices
  // are stored instead of pointers because bindings_ may reallocate as it grows; entries are not
  // removed, so an index stays valid.
  for (size_t i = 0; i < bindings_.size(); ++i) {
    const Binding& b = bindings_[i];
    if (b.path == track.path && b.property == track.property && b.component == track.component &&
        b.field == track.field) {
      return static_cast<int>(i);
    }
  }
  Binding binding;
  binding.path = track.path;
  binding.property = track.property;
  binding.component = track.component;
  binding.field = track.field;
  bindings_.push_back(std::move(binding));
  return static_cast<int>(bindings_.size() - 1);
}

bool ClipPlayer::Resolve(Binding& binding, SceneObject& root) {
  // A target that could not be found is not looked for again, which also limits the error to one
  // line per binding.
  if (binding.missing) return false;
  // If the object or component found earlier is gone, the search below runs again and takes a new
  // rest value from what it finds.
  if (binding.resolved && binding.object && (binding.property != Property::Field || binding.target)) return true;
  SceneObject* object = &root;
  if (!binding.path.empty()) {
    Node* node = root.node().Find(binding.path);
    object = node ? &node->object() : nullptr;
  }
  if (!object) {
    spdlog::error("Animation on \"{}\": no node \"{}\"", root.name(), binding.path);
    binding.missing = true;
    return false;
  }
  binding.object = Ref<SceneObject>(object);
  Node& node = object->node();
  switch (binding.property) {
    case Property::Position:
      binding.rest = glm::vec4(node.localPosition(), 0);
      break;
    case Property::Scale:
      binding.rest = glm::vec4(node.localScale(), 0);
      break;
    case Property::Rotation:
      binding.rest = AnimationClip::PackRotation(node.localRotation());
      break;
    case Property::Field: {
      for (const auto& component : object->components()) {
        const ComponentType* type = component->type();
        if (!type || type->name != binding.component) continue;
        const FieldInfo* info = type->fields.Find(binding.field);
        // Comparing the ops address confirms that the field is a float, which the cast to float*
        // here and in Write relies on. The first component of the named type decides; later ones
        // of that type are not tried.
        if (!info || info->ops != &FieldOpsFor<float>()) break;
        binding.target = Ref<Component>(component.get());
        binding.fieldInfo = info;
        binding.rest = glm::vec4(*static_cast<float*>(info->access(component.get())), 0, 0, 0);
        break;
      }
      if (!binding.target) {
        spdlog::error("Animation on \"{}\": \"{}\" has no {} with a number field \"{}\"", root.name(), binding.path,
                      binding.component, binding.field);
        binding.missing = true;
        return false;
      }
      break;
    }
  }
  binding.resolved = true;
  return true;
}

void ClipPlayer::Accumulate(const State& state) {
  float time = SampleTime(state);
  for (size_t i = 0; i < state.clip->tracks.size(); ++i) {
    Binding& binding = bindings_[static_cast<size_t>(state.bindings[i])];
    if (binding.missing) continue;
    glm::vec4 value = state.clip->Sample(state.clip->tracks[i], time);
    // q and -q are the same rotation, but summing them with opposite signs would cancel out.
    // Turning each sample to the side of the rest rotation lets them add up.
    if (binding.property == Property::Rotation && glm::dot(value, binding.rest) < 0) value = -value;
    binding.sum += value * state.weight;
    binding.weight += state.weight;
  }
}

void ClipPlayer::Write(Binding& binding) {
  if (binding.weight <= 0) return;
  // Below a total of 1 the rest pose fills the gap: value 6 at weight 0.25 over rest 2 gives 1.5 +
  // 2 * 0.75 = 3. From 1 upwards the sum is averaged by the total weight.
  glm::vec4 value =
      binding.weight < 1 ? binding.sum + binding.rest * (1 - binding.weight) : binding.sum / binding.weight;
  switch (binding.property) {
    case Property::Position:
      binding.object->node().SetLocalPosition(glm::vec3(value));
      break;
    case Property::Scale:
      binding.object->node().SetLocalScale(glm::vec3(value));
      break;
    case Property::Rotation:
      // A weighted sum of unit quaternions is generally shorter than 1, so it must be normalized
      // to be a rotation again.
      binding.object->node().SetLocalRotation(glm::normalize(AnimationClip::UnpackRotation(value)));
      break;
    case Property::Field:
      if (Component* target = binding.target.Get()) *static_cast<float*>(binding.fieldInfo->access(target)) = value.x;
      break;
  }
}

void ClipPlayer::Apply(SceneObject& root) {
  for (auto& binding : bindings_) {
    binding.sum = glm::vec4(0.0f);
    binding.weight = 0;
  }
  for (const auto& state : states_) {
    if ((!state->playing && !state->finishing) || state->weight <= 0 || !state->clip) continue;
    // Resolve must come before Accumulate, which needs the rest rotation to choose the sign of a
    // sample.
    for (int index : state->bindings) Resolve(bindings_[static_cast<size_t>(index)], root);
    Accumulate(*state);
  }
  for (auto& binding : bindings_) {
    // Targets without weight this frame are left as last written, so stopping a clip does not
    // bring back the rest pose.
    if (binding.weight > 0 && binding.object) Write(binding);
  }
}

}  // namespace engine
