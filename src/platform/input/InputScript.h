#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/Key.h"

namespace engine {

// A timed list of input events that plays the game as a person would (--script FILE).
//
// One event per line; '#' starts a comment; blank lines are skipped:
//
//   TIME  ACTION ...
//
// TIME counts from the moment the script is loaded (the start of the run for
// --script): seconds of game time ("1.5" or "1.5s") or a frame number ("90f": the
// 90th frame after loading). ACTION is one of
//
//   key down NAME | key up NAME | key press NAME    press = down now, up one frame later
//   mouse down BUTTON X Y | mouse up BUTTON X Y     BUTTON 0 left, 1 right, 2 middle
//   mouse move X Y
//   click X Y                                       left button down now, up one frame later
//   touch down FINGER X Y | touch move FINGER X Y | touch up FINGER X Y
//   tap FINGER X Y                                  touch down now, up one frame later
//   tilt X Y Z                                      the device's acceleration, in g
//   text WORDS...                                   typed text (the rest of the line)
//
// Key names are those of Key (LeftShift, Return, V, UpArrow, Alpha1, GamepadA, ...,
// any case). Positions are screen pixels from the top-left corner. A lying-flat
// device reads tilt 0 0 -1; x grows as its right edge tips down.
//
// Example:  0.5 key down UpArrow / 4.0 key up UpArrow / 5.0 tap 0 1180 640 / 6.0 tilt 0.4 0 -0.9
struct InputScriptEvent {
  enum class Action {
    KeyDown,
    KeyUp,
    KeyPress,
    MouseDown,
    MouseUp,
    MouseMove,
    Click,
    TouchDown,
    TouchMove,
    TouchUp,
    Tap,
    Tilt,
    Text
  };
  double seconds = 0;  // when byFrame is false
  uint64_t frame = 0;  // when byFrame is true
  bool byFrame = false;
  Action action = Action::KeyDown;
  Key key = Key::None;
  int button = 0;          // mouse button or finger id
  glm::vec3 values{0.0f};  // x, y position, or the tilt
  std::string text;
  int line = 0;
};

struct InputScript {
  std::vector<InputScriptEvent> events;

  // Bad lines are reported (one error line each, with the line number) and skipped.
  static InputScript Parse(std::string_view text, std::string_view sourceName);
  static std::optional<InputScript> Load(const std::filesystem::path& path);
};

}  // namespace engine
