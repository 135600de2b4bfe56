/*
 * Drives a four-wheeled vehicle by turning the motor, brake and steer inputs into torques and
 * steer angles on physics wheels and forces on the rigid body. Initialize has to run first: it
 * finds the body, pairs the visual wheels with the physics ones and builds the gear table. From
 * then on each physics step either drives and brakes or stops the car, as controllable says, and
 * ends with wheel poses, downforce, anti-roll and brake lights. Much of the work lies in
 * vehicle::Steps, which is handed the whole controller and shares its fields, while gear changes
 * and engine muting follow the drawn frame.
 */
#include "vehicles/Car_Controller.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/math/Numbers.h"
#include "platform/math/Rotation.h"
#include "platform/time/Time.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(Car_Controller);

namespace {
constexpr float kCarReverseSpeedLimit = 25;
}

// The private members are not registered, so impactForce keeps its default of 5 and the gear table
// and wheel lists come from Initialize.
void Car_Controller::Describe(engine::Fields& f) {
  f.Add("_propulsion", &Car_Controller::_propulsion)
      .Add("FL_Wheel", &Car_Controller::FL_Wheel)
      .Add("FR_Wheel", &Car_Controller::FR_Wheel)
      .Add("RL_Wheel", &Car_Controller::RL_Wheel)
      .Add("RR_Wheel", &Car_Controller::RR_Wheel)
      .Add("FL_WheelCollider", &Car_Controller::FL_WheelCollider)
      .Add("FR_WheelCollider", &Car_Controller::FR_WheelCollider)
      .Add("RL_WheelCollider", &Car_Controller::RL_WheelCollider)
      .Add("RR_WheelCollider", &Car_Controller::RR_WheelCollider)
      .Add("engineTorque", &Car_Controller::engineTorque)
      .Add("brakeTorque", &Car_Controller::brakeTorque)
      .Add("maxSteerAngle", &Car_Controller::maxSteerAngle)
      .Add("topSpeed", &Car_Controller::topSpeed)
      .Add("boost", &Car_Controller::boost)
      .Add("currentSpeed", &Car_Controller::currentSpeed)
      .Add("numberOfGears", &Car_Controller::numberOfGears)
      .Add("currentGear", &Car_Controller::currentGear)
      .Add("centerOfMass", &Car_Controller::centerOfMass)
      .Add("antiRollAmount", &Car_Controller::antiRollAmount)
      .Add("downforce", &Car_Controller::downforce)
      .Add("steerHelper", &Car_Controller::steerHelper)
      .Add("traction", &Car_Controller::traction)
      .Add("engineAudioSource", &Car_Controller::engineAudioSource)
      .Add("nitroAudioSource", &Car_Controller::nitroAudioSource)
      .Add("engineSound", &Car_Controller::engineSound)
      .Add("nitroSound", &Car_Controller::nitroSound)
      .Add("crashSounds", &Car_Controller::crashSounds)
      .Add("controllable", &Car_Controller::controllable)
      .Add("reversing", &Car_Controller::reversing)
      .Add("canSlipstream", &Car_Controller::canSlipstream)
      .Add("nitro", &Car_Controller::nitro)
      .Add("usingNitro", &Car_Controller::usingNitro)
      .Add("brakelightGroup", &Car_Controller::brakelightGroup)
      .Add("steeringWheel", &Car_Controller::steeringWheel)
      .Add("nitroGroup", &Car_Controller::nitroGroup)
      .Add("slipstreamRayHeight", &Car_Controller::slipstreamRayHeight)
      .Add("slipstreamRayLength", &Car_Controller::slipstreamRayLength)
      .Add("slipstreamBoost", &Car_Controller::slipstreamBoost)
      .Add("brakeForce", &Car_Controller::brakeForce)
      .Add("nitroBoostAmount", &Car_Controller::nitroBoostAmount)
      .Add("nitroRegenerationRate", &Car_Controller::nitroRegenerationRate)
      .Add("nitroDepletionRate", &Car_Controller::nitroDepletionRate)
      .Add("nitroCapacity", &Car_Controller::nitroCapacity)
      .Add("motorInput", &Car_Controller::motorInput)
      .Add("brakeInput", &Car_Controller::brakeInput)
      .Add("steerInput", &Car_Controller::steerInput)
      .Op("Stop", &Car_Controller::Stop);
}

void Car_Controller::OnStart() {
  m_MainManager = MainManager::Instance();
  Initialize();
}

void Car_Controller::Initialize() {
  // Without a body the rest of the set-up still runs, but OnFixedStep then does nothing.
  rigid = GetComponent<engine::RigidBody>();
  if (rigid) rigid->SetCenterOfMass(centerOfMass);
  // Both lists must keep the same order, front left, front right, rear left, rear right, because
  // WheelAllignment pairs them by index.
  wheeltransformList = {FL_Wheel, FR_Wheel, RL_Wheel, RR_Wheel};
  wheelcolliderList = {FL_WheelCollider, FR_WheelCollider, RL_WheelCollider, RR_WheelCollider};
  // Built once here, so a later change of numberOfGears or topSpeed does not reach the table until
  // Initialize runs again.
  gearRatio = vehicle::BuildGearRatio(numberOfGears, topSpeed);
  vehicle::SetUpLoop(engineAudioSource.Get(), engineSound, true);
  vehicle::SetUpLoop(nitroAudioSource.Get(), nitroSound, false);
  if (nitroGroup) nitroGroup->SetActive(false);
  // With a race manager present the car begins uncontrolled and OnFixedStep calls Stop until
  // controllable is set again; without one the field keeps its value.
  if (controllable && RaceManager::Instance()) controllable = false;
}

void Car_Controller::OnFrame() {
  vehicle::Steps::ShiftGears(*this, engine::Time::Current().frameTime());
  vehicle::MuteWhenEffectsOff(m_MainManager.Get(), engineAudioSource.Get());
}

void Car_Controller::OnFixedStep() {
  // Drive, Brake and AntiRoll use rigid without a check of their own and rely on this one.
  if (!rigid) return;
  float dt = engine::Time::Current().fixedStepTime();
  if (controllable) {
    Drive(dt);
    // Has to follow Drive: when braking it zeroes the motor torque Drive has just written, so the
    // brake wins over the throttle.
    Brake();
  } else {
    Stop();
  }
  WheelAllignment();
  vehicle::Steps::ApplyDownforce(*this, *rigid, node());
  StabilizerBars();
  vehicle::ShowBrakeLights(brakelightGroup.Get(), brakeInput > 0);
}

std::vector<engine::PhysicsWheel*> Car_Controller::DrivenPair() const {
  switch (_propulsion) {
    case Propulsion::RWD:
      return {RL_WheelCollider.Get(), RR_WheelCollider.Get()};
    case Propulsion::FWD:
      return {FL_WheelCollider.Get(), FR_WheelCollider.Get()};
  }
  // Reached only when _propulsion holds a number outside the enum; Drive then powers no wheel and
  // Traction returns early.
  return {};
}

// Anything other than RWD brakes the front pair, so even an unknown layout, which drives no wheel,
// can still brake.
std::vector<engine::PhysicsWheel*> Car_Controller::BrakedPair() const {
  if (_propulsion == Propulsion::RWD) return {RL_WheelCollider.Get(), RR_WheelCollider.Get()};
  return {FL_WheelCollider.Get(), FR_WheelCollider.Get()};
}

void Car_Controller::Drive(float dt) {
  bool overLimit = vehicle::Steps::ClampToSpeedLimit(*this, *rigid);
  for (engine::PhysicsWheel* wheel : DrivenPair()) {
    if (!wheel) continue;
    if (overLimit) {
      wheel->motorTorque = 0;
    } else {
      // In reverse the brake input acts as the throttle: with engineTorque 800 and brakeInput 0.5
      // each driven wheel gets -400. Brake leaves the wheels alone while reversing, so the same
      // input does not also slow the car.
      wheel->motorTorque = reversing ? -engineTorque * brakeInput : engineTorque * motorInput;
    }
  }
  // A push on the body on top of the wheel torque. While speedLimit is at its initial 0 the test
  // fails and no push is added.
  if (currentSpeed < speedLimit && motorInput > 0) rigid->AddForce(node().forward() * boost);
  // Steering narrows with speed. With maxSteerAngle 30 and topSpeed 150, a speed of 75 gives 26.25
  // and a speed of 150 gives 22.5. topSpeed is a divisor here and must not be 0.
  currentSteerAngle = engine::math::Lerp(maxSteerAngle, maxSteerAngle * 0.5f, currentSpeed / (topSpeed * 2));
  float steer = engine::math::Clamp(currentSteerAngle * steerInput, -maxSteerAngle, maxSteerAngle);
  if (FL_WheelCollider) FL_WheelCollider->steerAngle = steer;
  if (FR_WheelCollider) FR_WheelCollider->steerAngle = steer;
  vehicle::SteerHelper(engine::math::YawOf(node().rotation()), *rigid, wheelcolliderList, currentRotation, steerHelper);
  Traction();
  // The torques above used currentSpeed and reversing as they stood before this call; Brake reads
  // reversing after it.
  vehicle::Steps::MeasureAndDecide(*this, *rigid, node(), kCarReverseSpeedLimit);
  TurnSteeringWheel();
  static constexpr float kRayAngles[3] = {-15, 0, 15};
  if (canSlipstream) vehicle::Steps::Slipstream(*this, *rigid, node(), kRayAngles);
  if (nitro) vehicle::Steps::Nitro(*this, *rigid, node(), dt);
}

void Car_Controller::Brake() {
  if (!reversing && brakeInput > 0) {
    // The push is the full brakeForce however small brakeInput is; only the wheel torque below
    // scales with the input.
    rigid->AddForce(-node().forward() * brakeForce);
    for (engine::PhysicsWheel* wheel : BrakedPair()) {
      if (!wheel) continue;
      wheel->brakeTorque = brakeTorque * brakeInput;
      wheel->motorTorque = 0;
    }
  } else {
    // Every wheel is released, not just the braked pair, because Stop is handed all four.
    for (const auto& wheel : wheelcolliderList) {
      if (wheel) wheel->brakeTorque = 0;
    }
  }
  vehicle::Steps::Coast(*this, *rigid, node());
}

void Car_Controller::Stop() {
  // Both lists name the same four wheels; the second puts the rear pair first.
  vehicle::Steps::Stop(*this, wheelcolliderList,
                       {RL_WheelCollider, RR_WheelCollider, FL_WheelCollider, FR_WheelCollider});
}

float Car_Controller::CalculateSpeed() {
  currentSpeed = rigid ? vehicle::SpeedMph(*rigid) : 0.0f;
  return currentSpeed;
}

void Car_Controller::Traction() {
  std::vector<engine::PhysicsWheel*> driven = DrivenPair();
  if (driven.empty() || !driven.front()) return;
  // The left wheel's curve is the pattern for both, so the right wheel loses any curve of its own.
  // If the left one is unset, neither is touched.
  engine::GripCurve curve = driven.front()->sidewaysFriction;
  // A traction of 0 leaves a stiffness of 1, and the default 0.5 gives 1.5.
  curve.stiffness = traction + 1;
  for (engine::PhysicsWheel* wheel : driven) {
    if (wheel) wheel->sidewaysFriction = curve;
  }
}

void Car_Controller::TurnSteeringWheel() {
  if (!steeringWheel || !FR_WheelCollider) return;
  // Worked out afresh from the car's rotation, so the turn never adds up: a steer angle of 30
  // always gives a roll of -60.
  steeringWheel->node().SetRotation(node().rotation() * engine::math::Euler({0, 0, -2 * FR_WheelCollider->steerAngle}));
}

void Car_Controller::WheelAllignment() {
  for (size_t i = 0; i < wheeltransformList.size() && i < wheelcolliderList.size(); ++i) {
    engine::SceneObject* visual = wheeltransformList[i].Get();
    engine::PhysicsWheel* wheel = wheelcolliderList[i].Get();
    if (!visual || !wheel) continue;
    glm::vec3 position;
    glm::quat rotation;
    wheel->ReadWorldPose(position, rotation);
    visual->node().SetWorldPose(position, rotation);
  }
}

void Car_Controller::StabilizerBars() {
  AntiRoll(FL_WheelCollider.Get(), FR_WheelCollider.Get());
  AntiRoll(RL_WheelCollider.Get(), RR_WheelCollider.Get());
}

void Car_Controller::AntiRoll(engine::PhysicsWheel* left, engine::PhysicsWheel* right) {
  if (!left || !right) return;
  // Suspension travel as a share of its full length: 0 is fully pressed in, 1 fully extended. With
  // radius 0.3, suspensionDistance 0.2 and contact at y -0.4 it is 0.5. A wheel in the air, or one
  // without suspension length, counts as 1.
  auto travelOf = [](engine::PhysicsWheel& wheel, bool& grounded) {
    engine::GroundContact hit;
    grounded = wheel.ReadGround(hit);
    if (!grounded || !(wheel.suspensionDistance > 0)) return 1.0f;
    float y = wheel.node().ToLocalPoint(hit.point).y;
    return (-y - wheel.radius) / wheel.suspensionDistance;
  };
  bool leftGrounded = false;
  bool rightGrounded = false;
  float leftTravel = travelOf(*left, leftGrounded);
  float rightTravel = travelOf(*right, rightGrounded);
  // With travels of 0.25 left and 0.75 right and an amount of 8000 the force is -4000: the pressed
  // left side is pushed up by 4000 and the right side down by as much, which resists the roll.
  float force = (leftTravel - rightTravel) * antiRollAmount;
  // A wheel in the air gets no force itself, yet its travel of 1 still counts in the force on the
  // other side.
  if (leftGrounded) rigid->AddForceAt(left->node().up() * -force, left->node().position());
  if (rightGrounded) rigid->AddForceAt(right->node().up() * force, right->node().position());
}

void Car_Controller::OnCollisionEntered(const engine::CollisionEvent& collision) {
  vehicle::PlayCrashSound(node(), collision, crashSounds, impactForce);
}

}  // namespace moltarra
