#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/animation/Animation.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/physics/PhysicsWheel.h"
#include "platform/physics/RigidBody.h"
#include "vehicles/VehicleDrive.h"

namespace moltarra {

class MainManager;

// A motorbike with its rider: turns the driver's throttle, brake, steering and nitro
// into forces on the bike's body and its two wheels. The body never rolls; the
// visual chassis leans into the turns instead.
class Motorbike_Controller : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> FrontWT;
  engine::Ref<engine::SceneObject> RearWT;
  engine::Ref<engine::PhysicsWheel> FrontWC;
  engine::Ref<engine::PhysicsWheel> RearWC;
  float engineTorque = 1000;
  float brakeTorque = 1000;
  float maxSteerAngle = 30;
  float topSpeed = 150;
  float boost = 4000;
  float currentSpeed = 0;
  int numberOfGears = 6;
  int currentGear = 0;
  glm::vec3 centerOfMass{0.0f};
  float downforce = 100;
  float leanAmount = 60;
  float maxLeanAngle = 40;
  float leanDamping = 2.5f;
  float steerHelper = 0.5f;
  float traction = 0.5f;
  engine::Ref<engine::AudioSource> engineAudioSource;
  engine::Ref<engine::AudioSource> nitroAudioSource;
  engine::AudioClip engineSound;
  engine::AudioClip nitroSound;
  std::vector<engine::AudioClip> crashSounds;
  bool controllable = false;
  bool reversing = false;
  bool canSlipstream = false;
  bool nitro = false;
  bool usingNitro = false;
  engine::Ref<engine::SceneObject> chassis;
  engine::Ref<engine::SceneObject> handlebars;
  engine::Ref<engine::SceneObject> brakelightGroup;
  engine::Ref<engine::SceneObject> nitroGroup;
  float slipstreamRayHeight = 0.5f;
  float slipstreamRayLength = 20;
  float slipstreamBoost = 500;
  float brakeForce = 5000;
  float nitroBoostAmount = 5000;
  float nitroRegenerationRate = 0.1f;
  float nitroDepletionRate = 0.25f;
  float nitroCapacity = 1;
  float motorInput = 0;
  float brakeInput = 0;
  float steerInput = 0;
  bool bStarted = false;
  bool bDriving = false;
  engine::Ref<engine::Animation> m_Animation;
  engine::Ref<engine::SceneObject> m_Bike;
  engine::Ref<engine::SceneObject> m_Biker;

  void OnStart() override;
  void OnFrame() override;
  void OnFixedStep() override;
  // Whether the bike rides this step: while the shell runs a race, and after the player's end.
  bool Running() const;
  void OnCollisionEntered(const engine::CollisionEvent& collision) override;

  void Initialize();
  void StartDrive() { bDriving = true; }
  void Stop();
  float CalculateSpeed();
  float CalculateDrag() const { return vehicle::DragFor(currentSpeed, topSpeed); }

  // The skin number chosen at set-up (1 to 5), 0 before it.
  int skin() const { return skin_; }
  float lean() const { return lean_; }

 private:
  friend struct vehicle::Steps;
  void ChooseSkin();
  void SetUpBody();
  void Ride(float dt);
  void Brake();
  void WheelAllignment(float dt);
  void SteerFrontWheel(engine::Node& wheel, float steerAngle);
  void PlaceVisualWheels();
  void LeanChassis(float dt);
  glm::vec2 Level();
  void Traction();
  void AnimateRider();
  void ShowBrakeLights();

  std::vector<engine::Ref<engine::SceneObject>> wheeltransformList;
  std::vector<engine::Ref<engine::PhysicsWheel>> wheelcolliderList;
  float currentSteerAngle = 0;
  std::vector<float> gearRatio;
  engine::Ref<engine::RigidBody> rigid;
  float lean_ = 0;
  float speedLimit = 0;
  float impactForce = 5;
  glm::vec3 velocityDir{0.0f};
  float currentRotation = 0;
  engine::Ref<MainManager> m_MainManager;
  int skin_ = 0;
  vehicle::GroupEmitters nitroEmitters_;
  // The body's pitch and heading (degrees) as last read, and the rotation they were read from.
  bool levelRead_ = false;
  glm::quat levelOf_{1, 0, 0, 0};
  glm::vec2 level_{0.0f};

  // The front visual wheel's spin about its axle (degrees), known while the wheel has no roll
  // and stays as the last step left it.
  struct FrontWheelTurn {
    bool Holds(const engine::Node& wheel) const;
    void Spin(float degrees);
    glm::quat Steered(float steerAngle) const;
    void Learn(const glm::vec3& angles);
    void Leave(const engine::Node& wheel);

    bool known = false;
    float spin = 0;
    glm::quat left{1, 0, 0, 0};
  };
  FrontWheelTurn frontWheel_;
};

}  // namespace moltarra
