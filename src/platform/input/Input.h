#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <SDL_events.h>
#include <glm/glm.hpp>

#include "platform/core/EngineSystem.h"
#include "platform/input/InputScript.h"
#include "platform/input/Key.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen. Positions are pixels from the top-left corner.
struct Touch {
  int64_t fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};  // moved since the last frame
};

// A press, release or move of the mouse or of a finger, in the order they came this frame.
// pointerId is -1 for the mouse and the finger id for a touch.
struct PointerEvent {
  enum class Type { Down, Up, Move };
  Type type = Type::Down;
  int64_t pointerId = -1;
  int button = 0;  // mouse button (0 left, 1 right, 2 middle); 0 for touches
  glm::vec2 position{0.0f};
};

// The player's input: keys, the axes "Horizontal" and "Vertical", mouse and touches,
// and the device's acceleration (tilt).
//
// Every SDL event goes to HandleEvent; events (and script events that are due) are
// applied at the start of the next frame, so "pressed this frame" means the frame
// that follows the event. The axes move like a typical game axis: keys push them
// towards -1/0/1 at 3 units a second (jumping to 0 first when the direction flips)
// and let them fall back at 3 units a second; sticks and triggers are read as they
// are, outside a dead zone of 0.19. RawAxis gives -1, 0 or 1 for keys and the
// dead-zoned stick value.
//
//   Horizontal: LeftArrow/A and RightArrow/D, the pad's d-pad and left stick x.
//   Vertical:   UpArrow/W and DownArrow/S, the pad's d-pad, left stick y (up is +),
//               right trigger (+) and left trigger (-).
//
// The first finger on the screen also acts as the left mouse button (like a phone).
// acceleration() is in g: the last reading of an accelerometer (the device's, a
// game controller's or a script's tilt); until one reports, keys stand in for
// tilting: (Horizontal, 0, -1).
class Input : public EngineSystem {
 public:
  Input() = default;
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  static Input& Current();

  void HandleEvent(const SDL_Event& event);
  // Script events play through HandleEvent at their time. See InputScript.h for the format.
  bool LoadScript(const std::filesystem::path& path);
  void LoadScriptText(std::string_view text, std::string_view sourceName = "text");
  bool scriptFinished() const { return scriptNext_ >= script_.events.size(); }

  // Axes.
  float Axis(std::string_view name) const;
  float RawAxis(std::string_view name) const;

  // Keys (and pad buttons).
  bool GetKey(Key key) const { return held_[Index(key)]; }
  bool GetKeyDown(Key key) const { return down_[Index(key)]; }
  bool GetKeyUp(Key key) const { return up_[Index(key)]; }
  bool anyKey() const;
  bool anyKeyDown() const;
  // Text typed this frame (UTF-8), for text fields.
  const std::string& inputString() const { return typed_; }

  // Mouse: buttons 0 left, 1 right, 2 middle.
  bool GetMouseButton(int button) const { return ValidButton(button) && mouseHeld_[button]; }
  bool GetMouseButtonDown(int button) const { return ValidButton(button) && mouseDown_[button]; }
  bool GetMouseButtonUp(int button) const { return ValidButton(button) && mouseUp_[button]; }
  glm::vec2 mousePosition() const { return mousePosition_; }

  // Touches now on the screen (and those that ended this frame).
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }

  // Presses, releases and moves of this frame, for on-screen buttons.
  const std::vector<PointerEvent>& pointerEvents() const { return pointerEvents_; }

  glm::vec3 acceleration() const;

  // The screen (window) size in pixels; window events keep it current.
  void SetScreenSize(int width, int height);
  glm::ivec2 screenSize() const { return screenSize_; }

  bool simulateMouseWithTouches = true;

  // Frame loop.
  void BeginFrame() override;

 private:
  static constexpr int kMouseButtons = 3;
  static int Index(Key key) {
    int i = static_cast<int>(key);
    return i > 0 && i < kKeyCount ? i : 0;
  }
  static bool ValidButton(int button) { return button >= 0 && button < kMouseButtons; }

  struct PadState {
    void* controller = nullptr;  // SDL_GameController*
    float leftX = 0, leftY = 0, leftTrigger = 0, rightTrigger = 0;
  };
  struct KeyAxis {
    float value = 0;
    int direction = 0;  // -1, 0, 1 from the keys held now
  };

  void OpenDevicesOnce();
  void ResetFrameEdges();
  void QueueDueScriptEvents();
  void QueueScriptEvent(const InputScriptEvent& event);
  void Apply(const SDL_Event& event);
  void ApplyKey(Key key, bool pressed);
  void ApplyMouseButton(int button, bool pressed, glm::vec2 position, bool fromTouch);
  void ApplyTouch(int64_t finger, PointerEvent::Type type, glm::vec2 position);
  void ApplyPadEvent(const SDL_Event& event);
  void UpdateWindowSize(uint32_t windowId);
  void UpdateKeyAxes(float dt);
  int KeyDirection(std::initializer_list<Key> negative, std::initializer_list<Key> positive) const;
  float StickValue(bool horizontal) const;

  std::array<bool, kKeyCount> held_{}, down_{}, up_{};
  std::array<bool, kMouseButtons> mouseHeld_{}, mouseDown_{}, mouseUp_{};
  glm::vec2 mousePosition_{0.0f};
  std::vector<Touch> touches_;
  int64_t mouseFinger_ = -1;  // the touch that acts as the left mouse button
  bool mouseFingerSet_ = false;
  std::vector<PointerEvent> pointerEvents_;
  std::string typed_;
  glm::ivec2 screenSize_{1280, 720};

  KeyAxis horizontalKeys_, verticalKeys_;
  std::map<int32_t, PadState> pads_;
  bool accelerationKnown_ = false;
  glm::vec3 acceleration_{0, 0, -1};
  std::unordered_set<int32_t> accelerometers_;
  bool devicesOpened_ = false;

  std::vector<SDL_Event> pending_;    // real and script events for the next frame
  std::vector<SDL_Event> nextFrame_;  // held back one more frame (the "up" of a press or tap)
  InputScript script_;
  size_t scriptNext_ = 0;  // every event before this index has been played
  std::vector<char> scriptPlayed_;
  double scriptStartTime_ = 0;
  uint64_t scriptStartFrame_ = 0;
  mutable std::unordered_set<std::string> unknownAxes_;
};

}  // namespace engine
