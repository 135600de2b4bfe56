#pragma once
#include <optional>
#include <string_view>

namespace engine {

// The keys the game asks about. Game controller buttons count as keys too, so a
// pad can do whatever a key does.
enum class Key {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Space,
  Return,
  Escape,
  Backspace,
  Tab,
  Delete,
  Home,
  End,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  GamepadA,
  GamepadB,
  GamepadX,
  GamepadY,
  GamepadLeftShoulder,
  GamepadRightShoulder,
  GamepadBack,
  GamepadStart,
  GamepadDpadUp,
  GamepadDpadDown,
  GamepadDpadLeft,
  GamepadDpadRight,
  Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// "LeftShift", "Return", "A", "Alpha1", "UpArrow", ... ("" for None).
std::string_view KeyName(Key key);
// Reads a key name, ignoring case; also takes "Enter" for Return and "Up" for UpArrow.
std::optional<Key> ParseKey(std::string_view name);
// SDL scancodes and game controller buttons to keys (None when the game has no use for them).
Key KeyFromScancode(int scancode);
int ScancodeFromKey(Key key);  // 0 for pad buttons and None
Key KeyFromControllerButton(int button);
int ControllerButtonFromKey(Key key);  // -1 for keyboard keys

}  // namespace engine
