#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Fields.h"
#include "platform/core/Object.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

// A pointer press, release or move in window pixels (origin at the top-left corner).
struct PointerEvent {
  enum class Kind { Down, Up, Move };
  Kind kind = Kind::Down;
  glm::vec2 position{0.0f};
  glm::vec2 pressPosition{0.0f};  // where the press that this event belongs to began
  int64_t pointerId = -1;         // -1 for the mouse, else the finger
  int button = 0;                 // 0 left, 1 middle, 2 right
};

// Implemented by components that want pointer events on their object. The UI delivers
// them to the first object, from the one under the pointer up through its parents,
// that has an active handler.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  // Release over the same object that was pressed.
  virtual void OnPointerClick(const PointerEvent&) {}
  // Pointer moved while pressed on this object.
  virtual void OnPointerDrag(const PointerEvent&) {}
};

// Anything whose colour a tween or a fade may change.
class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  virtual glm::vec4 GetColor() const = 0;
  virtual void SetColor(const glm::vec4& color) = 0;
};

// Widgets that a button tints while pressed or not interactable, on top of their own colour.
class Tintable {
 public:
  virtual ~Tintable() = default;
  virtual void SetTint(const glm::vec4& tint) = 0;
};

// A list of listeners, called in the order they were added.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  int AddListener(Listener listener) {
    listeners_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  void Fire(Args... args) const {
    // A listener may add or remove listeners; call the ones present when the event fired.
    auto snapshot = listeners_;
    for (auto& entry : snapshot) entry.second(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int lastId_ = 0;
};

// A named operation on a scene object, set up in scene files to react to a widget
// ("btn_start" clicked -> StartClick.OnClick on the same object).
struct UiCall {
  Ref<SceneObject> target;
  std::string operation;
  static void Describe(Fields& f);
};
void RunCalls(const std::vector<UiCall>& calls);

// Axis-aligned rectangle.
struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Where text sits in its rectangle.
enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// How an image is drawn: whole, or filled partially.
enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// Fill settings shared by canvas images and toolkit sprites. For Horizontal the origin
// 0 fills from the left, 1 from the right; Vertical 0 from the bottom, 1 from the top;
// Radial360 0 starts at the bottom, 1 right, 2 top, 3 left.
struct FillSettings {
  ImageType type = ImageType::Simple;
  FillMethod method = FillMethod::Horizontal;
  int origin = 0;
  float amount = 1.0f;
  bool clockwise = true;
};

}  // namespace engine::ui

MOLTARRA_ENUM_NAMES(engine::ui::TextAlign, "TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft",
                    "Bottom", "BottomRight");
MOLTARRA_ENUM_NAMES(engine::ui::ImageType, "Simple", "Filled");
MOLTARRA_ENUM_NAMES(engine::ui::FillMethod, "Horizontal", "Vertical", "Radial360");
