/*
 * Translates between Key values, their names, SDL scancodes and SDL controller buttons through one
 * constant table whose index is the Key's number. Going from a Key is a range check and an array
 * access. Going to a Key is a scan from row 1, so None is never found by matching, and the first
 * matching row wins. The table's order has to follow the enumeration exactly: a row out of place
 * would give its neighbours' names and codes to the wrong keys.
 */
#include "platform/input/Key.h"

#include <SDL.h>

#include <array>
#include <cctype>

namespace engine {

namespace {

// One table row. A Key added to the enumeration without a row here still compiles, but leaves the
// last row zero-filled, with a null name that ParseKey would turn into a string_view.
struct KeyInfo {
  const char* name;
  int scancode;  // SDL_SCANCODE_UNKNOWN for pad buttons
  int button;    // SDL_CONTROLLER_BUTTON_INVALID for keyboard keys
};

// SDL numbers real buttons from 0, so a zero cannot stand for "no button" and the keyboard rows
// have to spell this value out.
constexpr int kNoButton = SDL_CONTROLLER_BUTTON_INVALID;

// In the order of the Key enumeration.
constexpr std::array<KeyInfo, kKeyCount> kKeys{{
    {"", SDL_SCANCODE_UNKNOWN, kNoButton},
    {"A", SDL_SCANCODE_A, kNoButton},
    {"B", SDL_SCANCODE_B, kNoButton},
    {"C", SDL_SCANCODE_C, kNoButton},
    {"D", SDL_SCANCODE_D, kNoButton},
    {"E", SDL_SCANCODE_E, kNoButton},
    {"F", SDL_SCANCODE_F, kNoButton},
    {"G", SDL_SCANCODE_G, kNoButton},
    {"H", SDL_SCANCODE_H, kNoButton},
    {"I", SDL_SCANCODE_I, kNoButton},
    {"J", SDL_SCANCODE_J, kNoButton},
    {"K", SDL_SCANCODE_K, kNoButton},
    {"L", SDL_SCANCODE_L, kNoButton},
    {"M", SDL_SCANCODE_M, kNoButton},
    {"N", SDL_SCANCODE_N, kNoButton},
    {"O", SDL_SCANCODE_O, kNoButton},
    {"P", SDL_SCANCODE_P, kNoButton},
    {"Q", SDL_SCANCODE_Q, kNoButton},
    {"R", SDL_SCANCODE_R, kNoButton},
    {"S", SDL_SCANCODE_S, kNoButton},
    {"T", SDL_SCANCODE_T, kNoButton},
    {"U", SDL_SCANCODE_U, kNoButton},
    {"V", SDL_SCANCODE_V, kNoButton},
    {"W", SDL_SCANCODE_W, kNoButton},
    {"X", SDL_SCANCODE_X, kNoButton},
    {"Y", SDL_SCANCODE_Y, kNoButton},
    {"Z", SDL_SCANCODE_Z, kNoButton},
    {"Alpha0", SDL_SCANCODE_0, kNoButton},
    {"Alpha1", SDL_SCANCODE_1, kNoButton},
    {"Alpha2", SDL_SCANCODE_2, kNoButton},
    {"Alpha3", SDL_SCANCODE_3, kNoButton},
    {"Alpha4", SDL_SCANCODE_4, kNoButton},
    {"Alpha5", SDL_SCANCODE_5, kNoButton},
    {"Alpha6", SDL_SCANCODE_6, kNoButton},
    {"Alpha7", SDL_SCANCODE_7, kNoButton},
    {"Alpha8", SDL_SCANCODE_8, kNoButton},
    {"Alpha9", SDL_SCANCODE_9, kNoButton},
    {"Space", SDL_SCANCODE_SPACE, kNoButton},
    {"Return", SDL_SCANCODE_RETURN, kNoButton},
    {"Escape", SDL_SCANCODE_ESCAPE, kNoButton},
    {"Backspace", SDL_SCANCODE_BACKSPACE, kNoButton},
    {"Tab", SDL_SCANCODE_TAB, kNoButton},
    {"Delete", SDL_SCANCODE_DELETE, kNoButton},
    {"Home", SDL_SCANCODE_HOME, kNoButton},
    {"End", SDL_SCANCODE_END, kNoButton},
    {"LeftShift", SDL_SCANCODE_LSHIFT, kNoButton},
    {"RightShift", SDL_SCANCODE_RSHIFT, kNoButton},
    {"LeftControl", SDL_SCANCODE_LCTRL, kNoButton},
    {"RightControl", SDL_SCANCODE_RCTRL, kNoButton},
    {"LeftAlt", SDL_SCANCODE_LALT, kNoButton},
    {"RightAlt", SDL_SCANCODE_RALT, kNoButton},
    {"UpArrow", SDL_SCANCODE_UP, kNoButton},
    {"DownArrow", SDL_SCANCODE_DOWN, kNoButton},
    {"LeftArrow", SDL_SCANCODE_LEFT, kNoButton},
    {"RightArrow", SDL_SCANCODE_RIGHT, kNoButton},
    {"F1", SDL_SCANCODE_F1, kNoButton},
    {"F2", SDL_SCANCODE_F2, kNoButton},
    {"F3", SDL_SCANCODE_F3, kNoButton},
    {"F4", SDL_SCANCODE_F4, kNoButton},
    {"F5", SDL_SCANCODE_F5, kNoButton},
    {"F6", SDL_SCANCODE_F6, kNoButton},
    {"F7", SDL_SCANCODE_F7, kNoButton},
    {"F8", SDL_SCANCODE_F8, kNoButton},
    {"F9", SDL_SCANCODE_F9, kNoButton},
    {"F10", SDL_SCANCODE_F10, kNoButton},
    {"F11", SDL_SCANCODE_F11, kNoButton},
    {"F12", SDL_SCANCODE_F12, kNoButton},
    {"GamepadA", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_A},
    {"GamepadB", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_B},
    {"GamepadX", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_X},
    {"GamepadY", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_Y},
    {"GamepadLeftShoulder", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"GamepadRightShoulder", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"GamepadBack", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_BACK},
    {"GamepadStart", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_START},
    {"GamepadDpadUp", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"GamepadDpadDown", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"GamepadDpadLeft", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"GamepadDpadRight", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
}};

// Compares byte by byte, so case is folded for single-byte characters and not for multi-byte text.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Equal lengths also keep the shared index below within both views.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// The view refers to a string literal, so it stays valid for the whole run. Numbers outside the
// table, Key::Count among them, give an empty view.
std::string_view KeyName(Key key) {
  int index = static_cast<int>(key);
  return index >= 0 && index < kKeyCount ? kKeys[index].name : "";
}

// Tries the table's names first, then the aliases, then a bare digit. "esc" matches no table name
// and is found as an alias for Escape; "a" is already found in the table.
std::optional<Key> ParseKey(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Key>, 7> kAliases{{{"Enter", Key::Return},
                                                                             {"Up", Key::UpArrow},
                                                                             {"Down", Key::DownArrow},
                                                                             {"Left", Key::LeftArrow},
                                                                             {"Right", Key::RightArrow},
                                                                             {"Shift", Key::LeftShift},
                                                                             {"Esc", Key::Escape}}};
  if (name.empty()) return std::nullopt;
  for (int i = 1; i < kKeyCount; ++i) {
    if (SameIgnoringCase(name, kKeys[i].name)) return static_cast<Key>(i);
  }
  for (const auto& [alias, key] : kAliases) {
    if (SameIgnoringCase(name, alias)) return key;
  }
  // The digit keys are named "Alpha0" to "Alpha9" in the table, so a plain "7" gets this far and
  // becomes Alpha0 + 7 = Alpha7. This needs the ten Alpha keys to stay consecutive and ascending
  // in the enumeration.
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) {
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (name[0] - '0'));
  }
  return std::nullopt;
}

Key KeyFromScancode(int scancode) {
  // The pad rows hold SDL_SCANCODE_UNKNOWN, so without this test an unknown scancode would match
  // the first of them and come back as GamepadA.
  if (scancode == SDL_SCANCODE_UNKNOWN) return Key::None;
  for (int i = 1; i < kKeyCount; ++i) {
    if (kKeys[i].scancode == scancode) return static_cast<Key>(i);
  }
  // Keypad Enter has no row of its own and counts as Return. The mapping is one-way:
  // ScancodeFromKey(Key::Return) gives the main Return key.
  if (scancode == SDL_SCANCODE_KP_ENTER) return Key::Return;
  return Key::None;
}

int ScancodeFromKey(Key key) {
  int index = static_cast<int>(key);
  // Pad buttons take SDL_SCANCODE_UNKNOWN from their own rows; the fallback covers None and
  // numbers outside the table.
  return index > 0 && index < kKeyCount ? kKeys[index].scancode : SDL_SCANCODE_UNKNOWN;
}

Key KeyFromControllerButton(int button) {
  // The keyboard rows share this value, so without the test "no button" would match the first of
  // them and return Key::A.
  if (button == kNoButton) return Key::None;
  for (int i = 1; i < kKeyCount; ++i) {
    if (kKeys[i].button == button) return static_cast<Key>(i);
  }
  return Key::None;
}

// The counterpart of ScancodeFromKey: keyboard keys get kNoButton from their rows, None and
// out-of-range numbers from the fallback.
int ControllerButtonFromKey(Key key) {
  int index = static_cast<int>(key);
  return index > 0 && index < kKeyCount ? kKeys[index].button : kNoButton;
}

}  // namespace engine
