#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class Car_Controller;
class Motorbike_Controller;
class RaceButton;

// The player's hands on the vehicle: reads the keyboard and game controller, or the
// on-screen race buttons and the device's tilt, every frame and writes throttle,
// brake, steering and nitro into the vehicle's controller.
class PlayerControl : public engine::Component {
 public:
  enum class InputTypes { Desktop = 0, Mobile = 1, Automatic = 2 };
  enum class SteerType { TiltToSteer = 0, TouchSteer = 1 };

  static void Describe(engine::Fields& f);

  InputTypes inputType = InputTypes::Automatic;
  SteerType steerType = SteerType::TiltToSteer;
  engine::Ref<RaceButton> accelerate;
  engine::Ref<RaceButton> brake;
  engine::Ref<RaceButton> nitro;
  engine::Ref<RaceButton> rightTurn;
  engine::Ref<RaceButton> leftTurn;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  void SendInputs(float accel, float brakeValue, float steer, bool useNitro);
  void Respawn();
  void FindUI();
  void DesktopControl();
  void MobileControl();

  // Whether the keys or controller were touched after the on-screen controls (with
  // automatic input the control last touched drives).
  bool usingKeys() const { return keysLastTouched_; }

 private:
  void NoticeLastTouched();
  static RaceButton* ButtonOf(const char* objectName);

  engine::Ref<Car_Controller> car_controller;
  engine::Ref<Motorbike_Controller> bike_controller;
  bool keysLastTouched_ = false;
};

}  // namespace moltarra

MOLTARRA_ENUM_NAMES(moltarra::PlayerControl::InputTypes, "Desktop", "Mobile", "Automatic");
MOLTARRA_ENUM_NAMES(moltarra::PlayerControl::SteerType, "TiltToSteer", "TouchSteer");
