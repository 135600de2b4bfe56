/*
 * Turns a list of named states into calls on one ClipPlayer. Play and BlendTo both go through
 * Enter, which hands over new state records, checks the name and starts the clip; current_
 * remembers the last state entered. Advance moves the player on and follows `next` when a state
 * that plays once has ended.
 */
#include "platform/animation/Animator.h"

#include <spdlog/spdlog.h>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"

namespace engine {

MOLTARRA_COMPONENT(Animator);

void Animator::Describe(Fields& f) {
  f.Add("states", &Animator::states).Add("defaultState", &Animator::defaultState).Add("speed", &Animator::speed);
}

void Animator::OnCreate() { AnimationSystem::Current().Add(*this); }

void Animator::OnStart() {
  BuildStates();
  if (!current_.empty()) return;  // already sent somewhere
  if (!defaultState.empty()) {
    Play(defaultState);
  } else if (!states.empty()) {
    Play(states.front().name);
  }
}

void Animator::BuildStates() {
  // builtStates_ counts the records already handed over, so states appended later are picked up on
  // the next call. Clip, speed and loop are copied here once; `next` is read from the record each
  // frame.
  for (; builtStates_ < states.size(); ++builtStates_) {
    const AnimatorState& record = states[builtStates_];
    ClipPlayer::State& state = player_.Add(record.name, record.clip);
    state.speed = record.speed;
    state.wrapMode = record.loop ? WrapMode::Loop : WrapMode::Once;
  }
}

const AnimatorState* Animator::FindState(std::string_view stateName) const {
  for (const auto& state : states) {
    if (state.name == stateName) return &state;
  }
  return nullptr;
}

bool Animator::HasState(std::string_view stateName) const { return FindState(stateName) != nullptr; }

bool Animator::Enter(std::string_view stateName, float fade) {
  BuildStates();
  if (!FindState(stateName)) {
    if (reportedUnknown_.insert(std::string(stateName)).second) {
      spdlog::error("Animator on \"{}\" has no state \"{}\"", name(), stateName);
    }
    return false;
  }
  // Another state starts from its beginning even if it is still fading out in the player. Entering
  // the current state again while it plays leaves its time alone.
  if (current_ != stateName) player_.Rewind(stateName);
  current_ = std::string(stateName);
  return fade > 0 ? player_.BlendTo(stateName, fade) : player_.Play(stateName);
}

bool Animator::Play(std::string_view stateName) { return Enter(stateName, 0); }
bool Animator::BlendTo(std::string_view stateName, float duration) { return Enter(stateName, duration); }

float Animator::normalizedTime() {
  ClipPlayer::State* state = player_.Find(current_);
  return state ? state->normalizedTime() : 0.0f;
}

void Animator::Advance(float dt) {
  BuildStates();
  player_.Update(dt * speed, object(), Engine::Current().watched());
  const AnimatorState* state = FindState(current_);
  // Checked after Update, so the last pose of the ended clip has had its turn; the next state
  // starts at time 0. A non-looping state without a clip has length 0 and moves on at its first
  // update.
  if (state && !state->loop && !state->next.empty() && !player_.IsPlaying(current_)) Play(state->next);
}

}  // namespace engine
