/*
 * Gathers the driver's wishes from one source a frame and pushes them straight into whichever
 * vehicle controllers sit on the same object. The controllers are looked up at creation, the
 * on-screen controls at start, and each frame then either reads the axes and keys or the race
 * buttons and tilt, both ending in SendInputs. With automatic input a remembered flag chooses
 * between the two, so a source stays in charge until the other is touched. Respawning bypasses the
 * vehicle and goes through the race manager.
 */
#include "vehicles/PlayerControl.h"

#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/math/Numbers.h"
#include "platform/ui/Button.h"
#include "race/RaceManager.h"
#include "track/Statistics.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/MobileControlManager.h"
#include "vehicles/Motorbike_Controller.h"
#include "vehicles/RaceButton.h"

namespace moltarra {

MOLTARRA_COMPONENT(PlayerControl);

namespace {

// A game controller drives like the keyboard: its stick and triggers move the axes;
// these buttons stand in for the keys.
constexpr engine::Key kPadNitro = engine::Key::GamepadA;
constexpr engine::Key kPadRespawn = engine::Key::GamepadY;

// An unassigned button counts as not pressed, so optional controls such as nitro need no check of
// their own.
bool Pressed(const engine::Ref<RaceButton>& button) { return button && button->buttonPressed; }

// Finds the component by its registered type name and calls the operation by name, so the class
// need not be known here. The first match ends the search.
void SwitchCameraOf(const std::string& typeName) {
  for (engine::Component* component : engine::FindComponents<engine::Component>()) {
    const engine::ComponentType* type = component->type();
    if (type && type->name == typeName) {
      component->CallOperation("SwitchCamera");
      return;
    }
  }
}

bool SceneHasCameraSwitcher() {
  for (engine::Component* component : engine::FindComponents<engine::Component>()) {
    const engine::ComponentType* type = component->type();
    if (type && type->name == "CameraSwitcher") return true;
  }
  return false;
}

}  // namespace

void PlayerControl::Describe(engine::Fields& f) {
  f.Add("inputType", &PlayerControl::inputType)
      .Add("steerType", &PlayerControl::steerType)
      .Add("accelerate", &PlayerControl::accelerate)
      .Add("brake", &PlayerControl::brake)
      .Add("nitro", &PlayerControl::nitro)
      .Add("rightTurn", &PlayerControl::rightTurn)
      .Add("leftTurn", &PlayerControl::leftTurn)
      .Op("Respawn", &PlayerControl::Respawn);
}

void PlayerControl::OnCreate() {
  car_controller = GetComponent<Car_Controller>();
  bike_controller = GetComponent<Motorbike_Controller>();
}

void PlayerControl::OnStart() {
  // Returning here also skips FindUI, so with desktop input the on-screen respawn and camera
  // buttons get no listener from this component.
  if (inputType == InputTypes::Desktop) return;
  if (MobileControlManager* manager = MobileControlManager::Instance()) manager->UpdateControls(this);
  FindUI();
}

void PlayerControl::OnFrame() {
  if (inputType == InputTypes::Desktop) {
    DesktopControl();
    return;
  }
  if (inputType == InputTypes::Automatic) NoticeLastTouched();
  if (keysLastTouched_) {
    DesktopControl();
  } else {
    MobileControl();
  }
}

// A pressed button outranks the keys when both are used in the same frame, and a frame without
// either leaves the choice as it was. Tilt doesn't count as a touch: after the keys have been
// used, tilting alone won't take the steering back until a race button is pressed.
void PlayerControl::NoticeLastTouched() {
  const engine::Input& input = engine::Input::Current();
  bool keys = input.anyKeyDown() || input.RawAxis("Horizontal") != 0 || input.RawAxis("Vertical") != 0;
  bool buttons = Pressed(accelerate) || Pressed(brake) || Pressed(nitro) || Pressed(rightTurn) || Pressed(leftTurn);
  if (buttons) {
    keysLastTouched_ = false;
  } else if (keys) {
    keysLastTouched_ = true;
  }
}

void PlayerControl::SendInputs(float accel, float brakeValue, float steer, bool useNitro) {
  if (Car_Controller* car = car_controller.Get()) {
    car->motorInput = accel;
    car->brakeInput = brakeValue;
    car->steerInput = steer;
    car->usingNitro = useNitro;
  }
  if (Motorbike_Controller* bike = bike_controller.Get()) {
    bike->motorInput = accel;
    bike->brakeInput = brakeValue;
    bike->steerInput = steer;
    bike->usingNitro = useNitro;
  }
}

void PlayerControl::Respawn() {
  RaceManager* race = RaceManager::Instance();
  // Before the race starts, or until the racer has passed a node, there is no place to return to
  // and the request is dropped.
  if (!race || !race->raceStarted) return;
  auto* stats = GetComponent<Statistics>();
  if (!stats || !stats->lastPassedNode) return;
  race->RespawnRacer(object(), *stats->lastPassedNode, RaceManager::kRespawnIgnoreCollisionSeconds);
}

// ---- reading the controls ------------------------------------------------------------

void PlayerControl::DesktopControl() {
  const engine::Input& input = engine::Input::Current();
  float v = input.Axis("Vertical");
  // One axis serves both pedals, split by sign: -0.6 gives throttle 0 and brake 0.6, so the two
  // are never applied together from here.
  float accel = engine::math::Clamp(v, 0.0f, 1.0f);
  float brakeValue = engine::math::Clamp(-v, 0.0f, 1.0f);
  float steer = engine::math::Clamp(input.Axis("Horizontal"), -1.0f, 1.0f);
  bool useNitro = input.GetKey(engine::Key::LeftShift) || input.GetKey(kPadNitro);
  SendInputs(accel, brakeValue, steer, useNitro);
  bool respawn = input.GetKey(engine::Key::Return) || input.GetKey(kPadRespawn);
  if (respawn && RaceManager::Instance()) Respawn();
}

void PlayerControl::MobileControl() {
  // Without both pedals nothing is sent, not even zeros, so the controller's inputs stay as they
  // were.
  if (!accelerate || !brake) return;
  float steer = 0;
  if (steerType == SteerType::TiltToSteer) {
    steer = engine::Input::Current().acceleration().x;
  } else if (leftTurn && rightTurn) {
    // Left wins while it is held. Otherwise the right button's value is used even after its
    // release, so right steering eases out with the button's ramp, while letting go of left hands
    // over to the right value at once.
    steer = leftTurn->buttonPressed ? -leftTurn->inputValue : rightTurn->inputValue;
  }
  SendInputs(accelerate->inputValue, brake->inputValue, steer, Pressed(nitro));
}

RaceButton* PlayerControl::ButtonOf(const char* objectName) {
  engine::SceneObject* object = engine::Find(objectName);
  return object ? object->GetComponent<RaceButton>() : nullptr;
}

// Meant to run once per component: each call adds further listeners to the respawn and camera
// buttons. The turn buttons are looked up for touch steering alone, so steerType has to be settled
// before the call.
void PlayerControl::FindUI() {
  if (engine::FindComponent<RaceButton>()) {
    accelerate = ButtonOf("Accelerate_UI");
    brake = ButtonOf("Brake_UI");
    if (steerType == SteerType::TouchSteer) {
      rightTurn = ButtonOf("TurnRight");
      leftTurn = ButtonOf("TurnLeft");
    }
    // Tested first so that a nitro button assigned beforehand isn't replaced by null when the
    // scene has no such object.
    if (engine::Find("Nitro_UI")) nitro = ButtonOf("Nitro_UI");
  }
  if (engine::SceneObject* respawn = engine::Find("Respawn_UI")) {
    if (auto* button = respawn->GetComponent<engine::ui::Button>()) {
      // The button can outlive this component, so the listener holds a Ref and tests it at each
      // click instead of keeping a bare pointer.
      engine::Ref<PlayerControl> self(this);
      button->onClick.AddListener([self] {
        if (self) self->Respawn();
      });
    }
  }
  engine::SceneObject* camera = engine::Find("Camera_UI");
  if (camera && SceneHasCameraSwitcher()) {
    if (auto* button = camera->GetComponent<engine::ui::Button>()) {
      button->onClick.AddListener([] { SwitchCameraOf("CameraSwitcher"); });
    }
  }
}

}  // namespace moltarra
