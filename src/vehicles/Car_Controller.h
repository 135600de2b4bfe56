/*
 * Holds a car's settings, its driving inputs and the state it carries between physics steps. The
 * public fields are the ones Describe registers by name, while the private ones are filled by
 * Initialize or during driving. vehicle::Steps is a friend and is given the controller itself, so
 * renaming or retyping a member can affect the shared steps as well as this class.
 */
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/physics/PhysicsWheel.h"
#include "platform/physics/RigidBody.h"
#include "vehicles/VehicleDrive.h"

namespace moltarra {

// A four-wheeled racer: the motorbike's driver interface on a car, driven through
// its front or its rear pair, with anti-roll bars and no rider.
class Car_Controller : public engine::Component {
 public:
  // A new layout needs a case in DrivenPair, a choice in BrakedPair and a name in the list at the
  // end of the header, which follows the order of these values.
  enum class Propulsion { RWD = 0, FWD = 1 };

  static void Describe(engine::Fields& f);

  Propulsion _propulsion = Propulsion::RWD;
  engine::Ref<engine::SceneObject> FL_Wheel, FR_Wheel, RL_Wheel, RR_Wheel;
  engine::Ref<engine::PhysicsWheel> FL_WheelCollider, FR_WheelCollider, RL_WheelCollider, RR_WheelCollider;
  // Torque for each driven wheel at full input, not shared out between the two.
  float engineTorque = 800;
  float brakeTorque = 20000;
  float maxSteerAngle = 30;
  float topSpeed = 150;
  float boost = 100;
  float currentSpeed = 0;
  int numberOfGears = 6;
  int currentGear = 0;
  glm::vec3 centerOfMass{0.0f};
  // Force for a full difference in suspension travel between the wheels of one axle.
  float antiRollAmount = 8000;
  float downforce = 50;
  float steerHelper = 0.5f;
  float traction = 0.5f;
  engine::Ref<engine::AudioSource> engineAudioSource;
  engine::Ref<engine::AudioSource> nitroAudioSource;
  engine::AudioClip engineSound;
  engine::AudioClip nitroSound;
  std::vector<engine::AudioClip> crashSounds;
  bool controllable = false;
  // While true, brakeInput drives the car backwards instead of braking it.
  bool reversing = false;
  bool canSlipstream = false;
  bool nitro = false;
  bool usingNitro = false;
  engine::Ref<engine::SceneObject> brakelightGroup;
  engine::Ref<engine::SceneObject> steeringWheel;
  engine::Ref<engine::SceneObject> nitroGroup;
  float slipstreamRayHeight = 0.5f;
  float slipstreamRayLength = 20;
  float slipstreamBoost = 500;
  float brakeForce = 2500;
  float nitroBoostAmount = 5000;
  float nitroRegenerationRate = 0.1f;
  float nitroDepletionRate = 0.25f;
  float nitroCapacity = 1;
  // Drive and Brake multiply torque by these two unclamped, so callers must keep them in range;
  // only the steer angle is clamped.
  float motorInput = 0;
  float brakeInput = 0;
  float steerInput = 0;

  void OnStart() override;
  void OnFrame() override;
  void OnFixedStep() override;
  void OnCollisionEntered(const engine::CollisionEvent& collision) override;

  void Initialize();
  void Stop();
  // Also stores the result in currentSpeed, which steering and drag read.
  float CalculateSpeed();
  float CalculateDrag() const { return vehicle::DragFor(currentSpeed, topSpeed); }

 private:
  friend struct vehicle::Steps;
  // The driven (and braked) pair of the drive layout; empty for an unknown layout.
  std::vector<engine::PhysicsWheel*> DrivenPair() const;
  std::vector<engine::PhysicsWheel*> BrakedPair() const;
  void Drive(float dt);
  void Brake();
  void WheelAllignment();
  void StabilizerBars();
  void AntiRoll(engine::PhysicsWheel* left, engine::PhysicsWheel* right);
  void Traction();
  void TurnSteeringWheel();

  // Index i here and in wheelcolliderList must mean the same wheel.
  std::vector<engine::Ref<engine::SceneObject>> wheeltransformList;
  std::vector<engine::Ref<engine::PhysicsWheel>> wheelcolliderList;
  float currentSteerAngle = 0;
  std::vector<float> gearRatio;
  engine::Ref<engine::RigidBody> rigid;
  float speedLimit = 0;
  float impactForce = 5;
  glm::vec3 velocityDir{0.0f};
  float currentRotation = 0;
  engine::Ref<MainManager> m_MainManager;
  vehicle::GroupEmitters nitroEmitters_;
};

}  // namespace moltarra

MOLTARRA_ENUM_NAMES(moltarra::Car_Controller::Propulsion, "RWD", "FWD");
