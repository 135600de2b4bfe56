#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"
#include "platform/ui/Easing.h"
#include "platform/ui/UiTypes.h"

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace engine::ui {

class Alpha2D;
class Slider;
class Slider2D;

// A running tween, for chaining options and for stopping it.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(uint32_t id) : id_(id) {}
  // Called once when the tween reaches its end value (not when killed or replaced).
  TweenHandle& OnComplete(std::function<void()> callback);
  // Runs on real time instead of game time (keeps going while the game is paused).
  TweenHandle& SetUnscaled(bool unscaled = true);
  // Waits before starting; the start value is taken when the wait is over.
  TweenHandle& SetDelay(float seconds);
  void Kill();
  bool running() const;
  uint32_t id() const { return id_; }

 private:
  uint32_t id_ = 0;
};

// Tweens move a property to a value over a duration with an easing, on game time (time
// scale 0 holds them). A tween started during a frame first moves in the next frame, and
// it sets exactly the end value when its duration has passed. A tween on a property that
// is already tweening replaces the running one, unless it asks for the same end value,
// duration and easing: then the running one just goes on. Tweens end with their target.
class Tween {
 public:
  // Colour of a widget (anything that is a ColorTarget component: images, texts, sprites, labels).
  static TweenHandle Color(Component& target, const glm::vec4& to, float duration, Ease ease = Ease::Default);
  // Alpha of an alpha animator, or the colour alpha of a ColorTarget component.
  static TweenHandle Alpha(Component& target, float to, float duration, Ease ease = Ease::Default);
  // Local scale of an object's node.
  static TweenHandle Scale(SceneObject& target, const glm::vec3& to, float duration, Ease ease = Ease::Default);
  // Value of a slider (toolkit or canvas).
  static TweenHandle Value(Slider2D& target, float to, float duration, Ease ease = Ease::Default);
  static TweenHandle Value(Slider& target, float to, float duration, Ease ease = Ease::Default);
  // Any float of a component, read and written through the functions; `property` names it
  // so that a second tween of the same property replaces the first.
  static TweenHandle Float(Component& owner, int property, std::function<float()> get, std::function<void(float)> set,
                           float to, float duration, Ease ease = Ease::Default);
  // Stops every tween of an object or component (no completion calls).
  static void KillAll(const Object& target);
};

// Runs the tweens after the frame's per-frame hooks and sequences.
class TweenSystem : public EngineSystem {
 public:
  enum class Property { Color, Alpha, Scale, Value, Custom };
  struct Record {
    uint32_t id = 0;
    Ref<Object> target;
    Property property = Property::Color;
    int customKey = 0;
    glm::vec4 from{0.0f};
    glm::vec4 to{0.0f};
    float duration = 0;
    float elapsed = 0;
    float delay = 0;
    bool captured = false;
    Ease ease = Ease::Default;
    bool unscaled = false;
    uint64_t createdFrame = 0;
    std::function<void()> onComplete;
    std::function<float()> get;
    std::function<void(float)> set;
    bool done = false;
  };

  TweenHandle Start(Record record);
  Record* Find(uint32_t id);
  void Kill(uint32_t id);
  void KillAll(const Object& target);
  size_t runningCount() const;

  void AfterFrame() override;

 private:
  bool Capture(Record& r);
  bool Apply(Record& r, float eased);
  std::vector<Record> records_;
  uint32_t lastId_ = 0;
};

}  // namespace engine::ui
