/*
 * Turns SDL events and scripted input into per-frame state for keys, mouse, touches, pads, tilt
 * and axes. HandleEvent only queues; BeginFrame, meant to run once a frame before the state is
 * read, clears the last frame's edges, applies held-back releases, adds due script events and then
 * applies the queue. Scripted input is built as SDL events and takes the same path as real input.
 * A release that arrives in the same frame as its press moves to the next frame, so that readers
 * can see the press.
 */
#include "platform/input/Input.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace engine {

namespace {

// At this rate a held key takes a third of a second to go from 0 to 1.
constexpr float kKeySensitivity = 3.0f;  // units a second towards the keys' direction
constexpr float kKeyGravity = 3.0f;      // units a second back to rest
constexpr float kStickDeadZone = 0.19f;
// Real SDL sensors have ids of zero or more, so this one cannot clash with them.
constexpr int32_t kScriptSensor = -1;  // the sensor id of scripted tilt
// Absorbs rounding in the clock: an event set for 0.5 s still plays when the elapsed time reads
// 0.4999999.
constexpr double kScriptTimeTolerance = 1e-6;

// Rescales what lies beyond the dead zone so the output rises smoothly from 0 instead of jumping:
// 0.19 gives 0, 0.595 gives 0.5 and 1 gives 1.
float DeadZoned(float value) {
  float magnitude = std::fabs(value);
  if (magnitude <= kStickDeadZone) return 0.0f;
  float scaled = std::min((magnitude - kStickDeadZone) / (1.0f - kStickDeadZone), 1.0f);
  return value < 0 ? -scaled : scaled;
}

// On a tie the first argument wins, so 0.5 and -0.5 give 0.5.
float LargerMagnitude(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// The clamp matters at the negative end, where -32768 / 32767 falls slightly below -1.
float ControllerAxisValue(int16_t raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

// The game counts left 0, right 1, middle 2, unlike SDL, which puts middle before right. Other
// buttons give -1, and Apply drops them.
int MouseButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// The inverse of MouseButtonIndex for script events. An index out of range is clamped, so 5
// becomes the middle button.
uint8_t SdlMouseButton(int index) {
  static constexpr uint8_t kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  return kButtons[std::clamp(index, 0, 2)];
}

glm::vec3 AccelerationFromSensor(const float* data) {
  // Sensors report m/s^2 pointing away from the ground; the game reads g pointing
  // down, so a device lying flat face up reads (0, 0, -1).
  return glm::vec3(-data[0], -data[1], -data[2]) / SDL_STANDARD_GRAVITY;
}

// Only these types reach the queue. A new case in Apply or ApplyPadEvent also needs its type
// listed here, or it will not be called.
bool IsInputEvent(uint32_t type) {
  switch (type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_SENSORUPDATE:
    case SDL_WINDOWEVENT:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERSENSORUPDATE:
      return true;
    default:
      return false;
  }
}

}  // namespace

Input& Input::Current() { return Engine::Current().System<Input>(); }

Input::~Input() {
  // Handles are closed only while their subsystem is still up; once SDL has shut it down they are
  // no longer valid to close.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    for (auto& [id, pad] : pads_) {
      if (pad.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
    }
  }
  if (SDL_WasInit(SDL_INIT_SENSOR)) {
    for (int32_t id : accelerometers_) {
      if (SDL_Sensor* sensor = SDL_SensorFromInstanceID(id)) SDL_SensorClose(sensor);
    }
  }
}

void Input::HandleEvent(const SDL_Event& event) {
  // The event is copied and waits for the next BeginFrame. Typed text sits inside the event
  // struct, so the copy keeps it.
  if (IsInputEvent(event.type)) pending_.push_back(event);
}

bool Input::LoadScript(const std::filesystem::path& path) {
  auto script = InputScript::Load(path);
  // A failed load returns before anything is changed, so an earlier script goes on playing.
  if (!script) return false;
  script_ = std::move(*script);
  scriptPlayed_.assign(script_.events.size(), 0);
  scriptNext_ = 0;
  // Script times and frame numbers count from this moment, not from the start of the engine.
  scriptStartTime_ = Engine::Current().time().time();
  scriptStartFrame_ = Engine::Current().time().frameCount();
  spdlog::info("Input script {}: {} events", path.string(), script_.events.size());
  return true;
}

void Input::LoadScriptText(std::string_view text, std::string_view sourceName) {
  script_ = InputScript::Parse(text, sourceName);
  // One flag per event, all unplayed; it must be resized with every new script because
  // QueueDueScriptEvents indexes both lists together.
  scriptPlayed_.assign(script_.events.size(), 0);
  scriptNext_ = 0;
  scriptStartTime_ = Engine::Current().time().time();
  scriptStartFrame_ = Engine::Current().time().frameCount();
}

// ---- the frame --------------------------------------------------------------

void Input::BeginFrame() {
  OpenDevicesOnce();
  // Has to come before the held-back releases are applied: while the press edge is still set,
  // Apply would hold them back again.
  ResetFrameEdges();
  // Taken out first because Apply may append to nextFrame_ while this list is being walked.
  auto heldBack = std::move(nextFrame_);
  nextFrame_.clear();
  for (const SDL_Event& event : heldBack) Apply(event);
  // Runs before pending_ is taken, so that due script events play in this same frame, after the
  // real events already waiting.
  QueueDueScriptEvents();
  auto events = std::move(pending_);
  // A moved-from vector has no promised contents, so it is emptied explicitly.
  pending_.clear();
  for (const SDL_Event& event : events) Apply(event);
  // The cap keeps a long stall from carrying a key axis further than one longest frame would. Axes
  // come last so that they see this frame's keys.
  float dt = std::min(Engine::Current().time().realFrameTime(), Time::kMaxFrameTime);
  UpdateKeyAxes(dt);
}

void Input::OpenDevicesOnce() {
  if (devicesOpened_) return;
  // Set before the subsystem check, so sensors are looked for on the first frame only; SDL's
  // sensor subsystem must be up by then.
  devicesOpened_ = true;
  if (!SDL_WasInit(SDL_INIT_SENSOR)) return;
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    if (SDL_Sensor* sensor = SDL_SensorOpen(i)) {
      accelerometers_.insert(SDL_SensorGetInstanceID(sensor));
      spdlog::info("Accelerometer: {}", SDL_SensorGetName(sensor) ? SDL_SensorGetName(sensor) : "unnamed");
      // One accelerometer is enough; a second would overwrite the same reading.
      break;
    }
  }
}

// Clears what lasts a single frame. The held states stay, since they change only with a press or
// release.
void Input::ResetFrameEdges() {
  down_.fill(false);
  up_.fill(false);
  mouseDown_.fill(false);
  mouseUp_.fill(false);
  pointerEvents_.clear();
  typed_.clear();
  // A lifted touch stays in the list for the frame in which it ended and goes here, at the start
  // of the next.
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& touch : touches_) {
    touch.phase = TouchPhase::Stationary;
    // ApplyTouch adds to the delta, so it must start each frame at zero.
    touch.deltaPosition = glm::vec2(0.0f);
  }
}

// ---- script -------------------------------------------------------------------

void Input::QueueDueScriptEvents() {
  if (scriptFinished()) return;
  const Time& time = Engine::Current().time();
  double elapsed = time.time() - scriptStartTime_;
  uint64_t frame = time.frameCount() - scriptStartFrame_;
  // Events need not be in time order. If event 1 waits for frame 10 while event 2 is due, event 2
  // plays and is flagged, and scriptNext_ stays at 1. Once event 1 has played, scriptNext_ skips
  // both.
  for (size_t i = scriptNext_; i < script_.events.size(); ++i) {
    if (scriptPlayed_[i]) continue;
    const InputScriptEvent& event = script_.events[i];
    bool due = event.byFrame ? frame >= event.frame : elapsed + kScriptTimeTolerance >= event.seconds;
    if (!due) continue;
    // Without the flag, an event behind an unplayed one would be queued again every frame.
    scriptPlayed_[i] = 1;
    QueueScriptEvent(event);
  }
  while (scriptNext_ < scriptPlayed_.size() && scriptPlayed_[scriptNext_]) ++scriptNext_;
}

// Builds the SDL events that a real device would send and queues them through HandleEvent, so
// scripts exercise the same code as players do.
void Input::QueueScriptEvent(const InputScriptEvent& scripted) {
  using Action = InputScriptEvent::Action;
  SDL_Event event{};
  auto key = [&](bool pressed) {
    event = SDL_Event{};
    event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(ScancodeFromKey(scripted.key));
    // A key with no keyboard scancode is taken for a controller button and sent as a button event
    // instead.
    if (event.key.keysym.scancode == SDL_SCANCODE_UNKNOWN) {
      int button = ControllerButtonFromKey(scripted.key);
      event = SDL_Event{};
      event.type = pressed ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
      event.cbutton.button = static_cast<uint8_t>(button);
      event.cbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    }
    HandleEvent(event);
  };
  auto mouse = [&](int button, bool pressed) {
    event = SDL_Event{};
    event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SdlMouseButton(button);
    event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    // SDL mouse events carry whole pixels, so 10.6 becomes 11.
    event.button.x = static_cast<int32_t>(std::lround(scripted.values.x));
    event.button.y = static_cast<int32_t>(std::lround(scripted.values.y));
    HandleEvent(event);
  };
  auto finger = [&](uint32_t type) {
    event = SDL_Event{};
    event.type = type;
    event.tfinger.touchId = 0;
    event.tfinger.fingerId = scripted.button;
    // SDL gives finger positions as fractions of the window, and Apply multiplies them back. On a
    // screen 800 wide, x = 400 goes out as 0.5 and returns as 400.
    event.tfinger.x = scripted.values.x / static_cast<float>(screenSize_.x);
    event.tfinger.y = scripted.values.y / static_cast<float>(screenSize_.y);
    event.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    HandleEvent(event);
  };
  switch (scripted.action) {
    case Action::KeyDown:
      key(true);
      break;
    case Action::KeyUp:
      key(false);
      break;
    case Action::KeyPress:
      key(true);
      key(false);
      break;  // the release waits a frame
    case Action::MouseDown:
      mouse(scripted.button, true);
      break;
    case Action::MouseUp:
      mouse(scripted.button, false);
      break;
    // A click is the left button. Press and release are queued together, and Apply moves the
    // release to the next frame; Tap relies on the same rule for fingers.
    case Action::Click:
      mouse(0, true);
      mouse(0, false);
      break;
    case Action::MouseMove:
      event.type = SDL_MOUSEMOTION;
      event.motion.x = static_cast<int32_t>(std::lround(scripted.values.x));
      event.motion.y = static_cast<int32_t>(std::lround(scripted.values.y));
      HandleEvent(event);
      break;
    case Action::TouchDown:
      finger(SDL_FINGERDOWN);
      break;
    case Action::TouchMove:
      finger(SDL_FINGERMOTION);
      break;
    case Action::TouchUp:
      finger(SDL_FINGERUP);
      break;
    case Action::Tap:
      finger(SDL_FINGERDOWN);
      finger(SDL_FINGERUP);
      break;
    case Action::Tilt:
      event.type = SDL_SENSORUPDATE;
      event.sensor.which = kScriptSensor;
      // Undoes AccelerationFromSensor in advance: a scripted (0.5, 0, -1) is sent as about (-4.9,
      // 0, 9.8) and read back as (0.5, 0, -1).
      for (int i = 0; i < 3; ++i) event.sensor.data[i] = -scripted.values[i] * SDL_STANDARD_GRAVITY;
      HandleEvent(event);
      break;
    case Action::Text: {
      // SDL carries typed text in pieces of at most 31 bytes, cut between characters.
      std::string_view rest = scripted.text;
      while (!rest.empty()) {
        size_t length = std::min<size_t>(rest.size(), SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        // Steps back while the byte after the cut is a UTF-8 continuation byte. If a two-byte
        // character fills bytes 30 and 31, the cut moves from 31 to 30 and the whole character
        // goes into the next piece.
        while (length < rest.size() && length > 0 && (static_cast<unsigned char>(rest[length]) & 0xC0) == 0x80)
          --length;
        event = SDL_Event{};
        event.type = SDL_TEXTINPUT;
        std::copy_n(rest.data(), length, event.text.text);
        HandleEvent(event);
        rest.remove_prefix(length);
      }
      break;
    }
  }
}

// ---- applying events -----------------------------------------------------------

void Input::Apply(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      // Auto-repeat is ignored, as a held key gives one press edge only.
      if (!event.key.repeat) ApplyKey(KeyFromScancode(event.key.keysym.scancode), true);
      break;
    case SDL_KEYUP: {
      Key key = KeyFromScancode(event.key.keysym.scancode);
      // The press edge is still set, so the press came in this same frame; releasing now would
      // leave held_ false before anyone had read it.
      if (down_[Index(key)]) {
        nextFrame_.push_back(event);  // every press lasts at least one frame
      } else {
        ApplyKey(key, false);
      }
      break;
    }
    case SDL_TEXTINPUT:
      // Appends, so long text split over several events comes together again.
      typed_ += event.text.text;
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // touches speak for themselves
      mousePosition_ = glm::vec2(event.motion.x, event.motion.y);
      // Finger id -1 marks the mouse in pointer events; touches carry their own id.
      pointerEvents_.push_back({PointerEvent::Type::Move, -1, 0, mousePosition_});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL can invent mouse events from touches. ApplyTouch does that job here, so counting both
      // would press the button twice.
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      int button = MouseButtonIndex(event.button.button);
      if (button < 0) break;
      bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
      // Same rule as for keys: the release waits until the press has had its frame.
      if (!pressed && mouseDown_[button]) {
        nextFrame_.push_back(event);
        break;
      }
      ApplyMouseButton(button, pressed, glm::vec2(event.button.x, event.button.y), false);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      glm::vec2 position(event.tfinger.x * static_cast<float>(screenSize_.x),
                         event.tfinger.y * static_cast<float>(screenSize_.y));
      int64_t finger = event.tfinger.fingerId;
      if (event.type == SDL_FINGERUP) {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == finger; });
        // A touch that began this frame must be seen as Began before it can end, so the lift
        // waits.
        if (it != touches_.end() && it->phase == TouchPhase::Began) {
          nextFrame_.push_back(event);
          break;
        }
      }
      auto type = event.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                  : event.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                               : PointerEvent::Type::Move;
      ApplyTouch(finger, type, position);
      break;
    }
    case SDL_SENSORUPDATE:
      // Takes scripted tilt and the accelerometer opened at the start; readings from other sensors
      // are ignored.
      if (event.sensor.which == kScriptSensor || accelerometers_.count(event.sensor.which)) {
        acceleration_ = AccelerationFromSensor(event.sensor.data);
        accelerationKnown_ = true;
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
        SetScreenSize(event.window.data1, event.window.data2);
      } else if (event.window.event == SDL_WINDOWEVENT_SHOWN) {
        UpdateWindowSize(event.window.windowID);
      }
      break;
    default:
      ApplyPadEvent(event);
      break;
  }
}

void Input::ApplyKey(Key key, bool pressed) {
  int i = Index(key);
  // Index 0 stands for no known key. Leaving it untouched keeps its edge false, so Apply never
  // holds back a release for it.
  if (i == 0) return;
  // An edge is set only when the held state really changes, so a repeated press or a stray release
  // has no effect.
  if (pressed && !held_[i]) {
    held_[i] = true;
    down_[i] = true;
  } else if (!pressed && held_[i]) {
    held_[i] = false;
    up_[i] = true;
  }
}

void Input::ApplyMouseButton(int button, bool pressed, glm::vec2 position, bool fromTouch) {
  // The position is taken even when the button state turns out to be unchanged.
  mousePosition_ = position;
  if (pressed && !mouseHeld_[button]) {
    mouseHeld_[button] = true;
    mouseDown_[button] = true;
  } else if (!pressed && mouseHeld_[button]) {
    mouseHeld_[button] = false;
    mouseUp_[button] = true;
  } else {
    return;
  }
  // For a touch, ApplyTouch has already recorded the pointer event; another here would report one
  // contact twice.
  if (!fromTouch) {
    pointerEvents_.push_back({pressed ? PointerEvent::Type::Down : PointerEvent::Type::Up, -1, button, position});
  }
}

// Tracks a finger from down to up and, if wanted, lets one finger act as the left mouse button. A
// Down for a finger already in the list falls through and counts as a move.
void Input::ApplyTouch(int64_t finger, PointerEvent::Type type, glm::vec2 position) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == finger; });
  bool drivesMouse = simulateMouseWithTouches && mouseFingerSet_ && mouseFinger_ == finger;
  if (type == PointerEvent::Type::Down && it == touches_.end()) {
    touches_.push_back({finger, TouchPhase::Began, position, glm::vec2(0.0f)});
    pointerEvents_.push_back({type, finger, 0, position});
    // The first finger down owns the mouse until it lifts. Others already touching do not take
    // over; the next new finger does.
    if (simulateMouseWithTouches && !mouseFingerSet_) {
      mouseFinger_ = finger;
      mouseFingerSet_ = true;
      ApplyMouseButton(0, true, position, true);
    }
    return;
  }
  if (it == touches_.end()) return;  // a move or lift of a finger we never saw go down
  // Adds up over the frame: moves of 3 and then 4 pixels give a delta of 7.
  it->deltaPosition += position - it->position;
  it->position = position;
  if (type == PointerEvent::Type::Up) {
    it->phase = TouchPhase::Ended;
    pointerEvents_.push_back({type, finger, 0, position});
    if (drivesMouse) {
      ApplyMouseButton(0, false, position, true);
      mouseFingerSet_ = false;
    }
    return;
  }
  // A touch that moves in its first frame stays Began, so readers do not miss its start.
  if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
  pointerEvents_.push_back({PointerEvent::Type::Move, finger, 0, position});
  if (drivesMouse) mousePosition_ = position;
}

void Input::ApplyPadEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) break;
      // When a pad is added, "which" is a device index; in the removal and axis events it is the
      // instance id. The map is keyed by instance id, so that id is looked up after opening.
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (!controller) break;
      int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (pads_.count(id)) {
        SDL_GameControllerClose(controller);  // already open; drop the extra reference
        break;
      }
      pads_[id].controller = controller;
      if (SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL)) {
        // A controller's accelerometer sends nothing until it is switched on.
        SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE);
      }
      const char* name = SDL_GameControllerName(controller);
      spdlog::info("Game controller: {}", name ? name : "unnamed");
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(event.cdevice.which);
      if (it == pads_.end()) break;
      if (it->second.controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second.controller));
      }
      pads_.erase(it);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // Makes an entry if the pad is not in the map yet, which is why the closing code checks for
      // a null controller.
      PadState& pad = pads_[event.caxis.which];
      float value = ControllerAxisValue(event.caxis.value);
      switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          pad.leftX = value;
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          pad.leftY = -value;
          break;  // pads report down as +
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          // A trigger only pulls one way, so negative values are cut to 0.
          pad.leftTrigger = std::max(value, 0.0f);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          pad.rightTrigger = std::max(value, 0.0f);
          break;
        default:
          break;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      // Controller buttons share the key arrays and their edge rules. The pad's id is not kept, so
      // the same button on two pads is one key.
      ApplyKey(KeyFromControllerButton(event.cbutton.button), true);
      break;
    case SDL_CONTROLLERBUTTONUP: {
      Key key = KeyFromControllerButton(event.cbutton.button);
      if (down_[Index(key)]) {
        nextFrame_.push_back(event);
      } else {
        ApplyKey(key, false);
      }
      break;
    }
    case SDL_CONTROLLERSENSORUPDATE:
      if (event.csensor.sensor == SDL_SENSOR_ACCEL) {
        // Shares one reading with the device's own sensor; the latest event wins.
        acceleration_ = AccelerationFromSensor(event.csensor.data);
        accelerationKnown_ = true;
      }
      break;
    default:
      break;
  }
}

void Input::UpdateWindowSize(uint32_t windowId) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    SetScreenSize(width, height);
  }
}

// At least 1 by 1, because scripted finger positions are divided by this size and a window may
// report 0.
void Input::SetScreenSize(int width, int height) { screenSize_ = glm::ivec2(std::max(width, 1), std::max(height, 1)); }

// ---- axes -----------------------------------------------------------------------

int Input::KeyDirection(std::initializer_list<Key> negative, std::initializer_list<Key> positive) const {
  bool minus = std::any_of(negative.begin(), negative.end(), [&](Key k) { return GetKey(k); });
  bool plus = std::any_of(positive.begin(), positive.end(), [&](Key k) { return GetKey(k); });
  // Opposite keys cancel: A and D together give 0.
  return (plus ? 1 : 0) - (minus ? 1 : 0);
}

void Input::UpdateKeyAxes(float dt) {
  horizontalKeys_.direction =
      KeyDirection({Key::LeftArrow, Key::A, Key::GamepadDpadLeft}, {Key::RightArrow, Key::D, Key::GamepadDpadRight});
  verticalKeys_.direction =
      KeyDirection({Key::DownArrow, Key::S, Key::GamepadDpadDown}, {Key::UpArrow, Key::W, Key::GamepadDpadUp});
  for (KeyAxis* axis : {&horizontalKeys_, &verticalKeys_}) {
    float& v = axis->value;
    if (axis->direction != 0) {
      // With v at 0.8 and the left key newly held, v drops to 0 and then, over a 1/60 s frame,
      // goes to -0.05.
      if (v * static_cast<float>(axis->direction) < 0) v = 0;  // turning round starts from rest
      v = std::clamp(v + static_cast<float>(axis->direction) * kKeySensitivity * dt, -1.0f, 1.0f);
    } else if (v > 0) {
      // Stops at rest instead of passing it: 0.03 less a step of 0.05 gives 0, not -0.02. The
      // branch below does the same from the negative side and leaves 0 as it is.
      v = std::max(v - kKeyGravity * dt, 0.0f);
    } else {
      v = std::min(v + kKeyGravity * dt, 0.0f);
    }
  }
}

float Input::StickValue(bool horizontal) const {
  float best = 0;
  for (const auto& [id, pad] : pads_) {
    float value =
        horizontal
            ? DeadZoned(pad.leftX)
            : std::clamp(DeadZoned(pad.leftY) + DeadZoned(pad.rightTrigger) - DeadZoned(pad.leftTrigger), -1.0f, 1.0f);
    // With several pads, the one pushed furthest decides.
    best = LargerMagnitude(best, value);
  }
  return best;
}

float Input::Axis(std::string_view name) const {
  // Keys and sticks do not add up; the stronger one wins, and the keys win a tie.
  if (name == "Horizontal") return LargerMagnitude(horizontalKeys_.value, StickValue(true));
  if (name == "Vertical") return LargerMagnitude(verticalKeys_.value, StickValue(false));
  // The insert succeeds only the first time, so a name asked for every frame is logged once,
  // across both Axis and RawAxis.
  if (unknownAxes_.insert(std::string(name)).second) spdlog::error("Input axis \"{}\" is not set up", name);
  return 0;
}

float Input::RawAxis(std::string_view name) const {
  // Uses the keys' direction rather than the eased value, so keys jump straight to -1, 0 or 1.
  // Sticks read the same as in Axis.
  if (name == "Horizontal") return LargerMagnitude(static_cast<float>(horizontalKeys_.direction), StickValue(true));
  if (name == "Vertical") return LargerMagnitude(static_cast<float>(verticalKeys_.direction), StickValue(false));
  if (unknownAxes_.insert(std::string(name)).second) spdlog::error("Input axis \"{}\" is not set up", name);
  return 0;
}

// ---- the rest -----------------------------------------------------------------------

bool Input::anyKey() const {
  // Starts at 1 to skip the slot for no known key. Controller buttons count as well, since they
  // share this array.
  return std::any_of(held_.begin() + 1, held_.end(), [](bool b) { return b; }) ||
         std::any_of(mouseHeld_.begin(), mouseHeld_.end(), [](bool b) { return b; });
}

bool Input::anyKeyDown() const {
  return std::any_of(down_.begin() + 1, down_.end(), [](bool b) { return b; }) ||
         std::any_of(mouseDown_.begin(), mouseDown_.end(), [](bool b) { return b; });
}

glm::vec3 Input::acceleration() const {
  if (accelerationKnown_) return acceleration_;
  // Without a sensor the horizontal axis plays the part of tilt: fully left gives (-1, 0, -1), and
  // at rest it matches a device lying flat.
  return glm::vec3(Axis("Horizontal"), 0.0f, -1.0f);
}

}  // namespace engine
