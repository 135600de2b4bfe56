/*
 * Moves colours, alphas, scales, slider values and custom floats towards an end value over time.
 * The creators check the target and hand a record to TweenSystem::Start, which reads the start
 * value and stores the record under an id. AfterFrame then advances each live record and writes
 * the eased value back to the target. Handles hold just that id and look the record up on each
 * call, so they do nothing once it is gone. Stopping a tween merely marks it done; AfterFrame
 * erases the marked records after its loop.
 */
#include "platform/ui/Tween.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Alpha2D.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Slider2D.h"

namespace engine::ui {

namespace {

constexpr float kEndTolerance = 1e-4f;  // float sums of frame times land a hair short

TweenSystem& Tweens() { return Engine::Current().System<TweenSystem>(); }

// Negative durations become 0, and such a tween jumps to its end value at its first step.
TweenHandle StartOn(Object& target, TweenSystem::Property property, const glm::vec4& to, float duration, Ease ease) {
  TweenSystem::Record record;
  record.target = &target;
  record.property = property;
  record.to = to;
  record.duration = std::max(0.0f, duration);
  record.ease = ease;
  return Tweens().Start(std::move(record));
}

}  // namespace

// ---- handle ----

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (auto* r = Tweens().Find(id_)) r->onComplete = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
  if (auto* r = Tweens().Find(id_)) r->unscaled = unscaled;
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (auto* r = Tweens().Find(id_)) {
    r->delay = std::max(0.0f, seconds);
    // Start has already read a start value, so this makes AfterFrame read it again once the wait
    // is over, picking up changes made in the meantime.
    r->captured = false;
  }
  return *this;
}

void TweenHandle::Kill() { Tweens().Kill(id_); }

bool TweenHandle::running() const {
  auto* r = Tweens().Find(id_);
  // A finished or killed record can still be found until the sweep at the end of AfterFrame, so
  // done has to be checked too.
  return r && !r->done;
}

// ---- creators ----

TweenHandle Tween::Color(Component& target, const glm::vec4& to, float duration, Ease ease) {
  // Capture and Apply silently skip a target of the wrong kind, so the mistake is reported here.
  // The empty handle has id 0, on which chained options have no effect.
  if (!dynamic_cast<ColorTarget*>(&target)) {
    spdlog::error("A colour tween on \"{}\" needs a widget with a colour", target.object().name());
    return {};
  }
  return StartOn(target, TweenSystem::Property::Color, to, duration, ease);
}

TweenHandle Tween::Alpha(Component& target, float to, float duration, Ease ease) {
  if (!dynamic_cast<Alpha2D*>(&target) && !dynamic_cast<ColorTarget*>(&target)) {
    spdlog::error("An alpha tween on \"{}\" needs an alpha animator or a widget with a colour", target.object().name());
    return {};
  }
  // The value is copied into all four components, but Apply reads x alone for an alpha.
  return StartOn(target, TweenSystem::Property::Alpha, glm::vec4(to), duration, ease);
}

TweenHandle Tween::Scale(SceneObject& target, const glm::vec3& to, float duration, Ease ease) {
  return StartOn(target, TweenSystem::Property::Scale, glm::vec4(to, 0), duration, ease);
}

TweenHandle Tween::Value(Slider2D& target, float to, float duration, Ease ease) {
  return StartOn(target, TweenSystem::Property::Value, glm::vec4(to), duration, ease);
}

TweenHandle Tween::Value(Slider& target, float to, float duration, Ease ease) {
  return StartOn(target, TweenSystem::Property::Value, glm::vec4(to), duration, ease);
}

// Start calls get right away, and AfterFrame calls it again after a delay. The property number
// becomes customKey, which keeps several custom tweens on one owner apart.
TweenHandle Tween::Float(Component& owner, int property, std::function<float()> get, std::function<void(float)> set,
                         float to, float duration, Ease ease) {
  TweenSystem::Record record;
  record.target = &owner;
  record.property = TweenSystem::Property::Custom;
  record.customKey = property;
  record.to = glm::vec4(to);
  record.duration = std::max(0.0f, duration);
  record.ease = ease;
  record.get = std::move(get);
  record.set = std::move(set);
  return Tweens().Start(std::move(record));
}

void Tween::KillAll(const Object& target) { Tweens().KillAll(target); }

// ---- system ----

TweenHandle TweenSystem::Start(Record record) {
  Object* target = record.target.Get();
  for (Record& running : records_) {
    if (running.done || running.target.Get() != target || running.property != record.property ||
        running.customKey != record.customKey) {
      continue;
    }
    if (running.to == record.to && running.duration == record.duration && running.ease == record.ease) {
      // The new record is dropped and the caller gets the running tween's handle, so an OnComplete
      // chained to it takes the place of that tween's callback.
      return TweenHandle(running.id);  // the same request again: let the running one go on
    }
    // Marked and not erased, because a completion callback may call this while AfterFrame is
    // walking records_ by index.
    running.done = true;  // replaced
  }
  // Counting up before use makes the first id 1, which leaves 0 to mean no tween.
  record.id = ++lastId_;
  record.createdFrame = Time::Current().frameCount();
  if (!Capture(record)) return {};
  records_.push_back(std::move(record));
  return TweenHandle(records_.back().id);
}

// The pointer goes into records_, so it must not be kept across a Start, which may move the
// records.
TweenSystem::Record* TweenSystem::Find(uint32_t id) {
  if (id == 0) return nullptr;
  for (Record& r : records_) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

void TweenSystem::Kill(uint32_t id) {
  if (Record* r = Find(id)) r->done = true;
}

void TweenSystem::KillAll(const Object& target) {
  for (Record& r : records_) {
    if (r.target.Get() == &target) r.done = true;
  }
}

size_t TweenSystem::runningCount() const {
  return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [](const Record& r) { return !r.done; }));
}

// Reads the target's present value into from, in the same layout Apply uses. False means the
// target is gone; a custom tween without a getter starts from 0.
bool TweenSystem::Capture(Record& r) {
  Object* target = r.target.Get();
  if (!target) return false;
  switch (r.property) {
    case Property::Color:
      if (auto* c = dynamic_cast<ColorTarget*>(target)) r.from = c->GetColor();
      break;
    case Property::Alpha:
      // Alpha2D is tried before ColorTarget, and Apply keeps the same order so that the value is
      // read from and written to the same place.
      if (auto* a = dynamic_cast<Alpha2D*>(target)) {
        r.from = glm::vec4(a->alpha);
      } else if (auto* c = dynamic_cast<ColorTarget*>(target)) {
        r.from = glm::vec4(c->GetColor().w);
      }
      break;
    case Property::Scale:
      if (auto* o = dynamic_cast<SceneObject*>(target)) r.from = glm::vec4(o->node().localScale(), 0);
      break;
    case Property::Value:
      if (auto* s = dynamic_cast<Slider2D*>(target)) {
        r.from = glm::vec4(s->value);
      } else if (auto* s2 = dynamic_cast<Slider*>(target)) {
        r.from = glm::vec4(s2->value);
      }
      break;
    case Property::Custom:
      if (r.get) r.from = glm::vec4(r.get());
      break;
  }
  r.captured = true;
  return true;
}

bool TweenSystem::Apply(Record& r, float e) {
  Object* target = r.target.Get();
  if (!target) return false;
  // Taking the end value itself avoids rounding in the blend. Going from 2 to 10, an e of 0.25
  // gives 4.
  const glm::vec4 v = e >= 1.0f ? r.to : r.from + (r.to - r.from) * e;
  switch (r.property) {
    case Property::Color:
      if (auto* c = dynamic_cast<ColorTarget*>(target)) c->SetColor(v);
      break;
    case Property::Alpha:
      if (auto* a = dynamic_cast<Alpha2D*>(target)) {
        a->alpha = v.x;
      } else if (auto* c = dynamic_cast<ColorTarget*>(target)) {
        // The colour is read afresh on each step, so changes made to red, green and blue during
        // the fade are kept.
        glm::vec4 colour = c->GetColor();
        colour.w = v.x;
        c->SetColor(colour);
      }
      break;
    case Property::Scale:
      if (auto* o = dynamic_cast<SceneObject*>(target)) o->node().SetLocalScale(glm::vec3(v));
      break;
    case Property::Value:
      if (auto* s = dynamic_cast<Slider2D*>(target)) {
        s->SetValue(v.x);
      } else if (auto* s2 = dynamic_cast<Slider*>(target)) {
        s2->SetValue(v.x);
      }
      break;
    case Property::Custom:
      if (r.set) r.set(v.x);
      break;
  }
  return true;
}

void TweenSystem::AfterFrame() {
  const Time& time = Time::Current();
  const uint64_t frame = time.frameCount();
  // Index loop: completion callbacks may start tweens (which appends).
  for (size_t i = 0; i < records_.size(); ++i) {
    // A tween made this frame waits for the next one, which also covers those that callbacks
    // append during this loop.
    if (records_[i].done || records_[i].createdFrame == frame) continue;
    Record& r = records_[i];
    float dt = r.unscaled ? time.realFrameTime() : time.frameTime();
    if (r.delay > 0) {
      r.delay -= dt;
      if (r.delay > 0) continue;
      // The time left over after the wait counts towards the movement: with 0.1 s of delay left
      // and a 0.25 s frame, the tween advances by 0.15 s.
      dt = -r.delay;
      r.delay = 0;
    }
    if (!r.captured && !Capture(r)) {
      r.done = true;
      continue;
    }
    r.elapsed += dt;
    const bool finished = r.elapsed >= r.duration - kEndTolerance;
    // A zero duration takes the first branch, so the division never sees it.
    const float progress = finished || r.duration <= 0 ? 1.0f : r.elapsed / r.duration;
    if (!Apply(r, finished ? 1.0f : Evaluate(r.ease, progress))) {
      r.done = true;
      continue;
    }
    if (finished) {
      // Marked done before the callback runs, so a callback that starts the same tween again gets
      // a new one and not this record.
      r.done = true;
      // The callback is moved out first because a tween it starts may reallocate records_, which
      // would destroy the function while it runs and leave r dangling.
      auto callback = std::move(r.onComplete);
      if (callback) callback();
    }
  }
  std::erase_if(records_, [](const Record& r) { return r.done; });
}

}  // namespace engine::ui
