/*
 * Drives a two-wheeled vehicle from its motor, brake and steer inputs, and dresses and animates
 * the bike and its rider. Start-up picks the skins, prepares the body and fills the wheel lists
 * that the later steps walk. While the race runs, each physics step rides and brakes or stops the
 * bike, then spins the wheels, leans the chassis and picks the rider's clip. The body itself is
 * kept free of roll, so the lean is shown by the chassis alone. Driving steps common to other
 * vehicles are called through vehicle::Steps with this controller as argument.
 */
#include "vehicles/Motorbike_Controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Numbers.h"
#include "platform/math/Rotation.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/time/Random.h"
#include "platform/time/Time.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"

namespace moltarra {

MOLTARRA_COMPONENT(Motorbike_Controller);

namespace {

constexpr float kMotorbikeReverseSpeedLimit = 10;
constexpr float kRiderFade = 0.3f;
constexpr int kPlayerSkins = 5;
constexpr int kOpponentSkins = 4;

// Gives the model's material the named texture (none when it cannot be loaded). The
// models are built of parts: every part of the vehicle that wears the same material
// as the model wears the skin too, all of them one copy of it, so the parts that share
// it can still be drawn together.
void ApplySkin(engine::Node& vehicle, engine::SceneObject* model, const std::string& textureName) {
  if (!model) return;
  auto* own = model->GetComponent<engine::Renderer>();
  if (!own || !own->firstMaterial()) return;
  // Kept from before the walk, since the model's own renderer may be rewritten during it and would
  // then no longer show the old material to compare with.
  const engine::MaterialPtr livery = own->firstMaterial();
  // A copy, so that other vehicles wearing the same material keep their look.
  engine::MaterialPtr skin = livery->Clone();
  skin->texture = engine::Texture::TryLoad(textureName);
  vehicle.Walk([&](engine::Node& node) {
    auto* renderer = node.object().GetComponent<engine::Renderer>();
    // Parts are matched by their first material only; in a match, every slot that holds the old
    // material is then replaced.
    if (!renderer || renderer->firstMaterial() != livery) return;
    std::vector<engine::MaterialPtr> materials = renderer->materials();
    std::replace(materials.begin(), materials.end(), livery, skin);
    renderer->SetMaterials(std::move(materials));
  });
}

}  // namespace

// The StartDrive operation is also called by this name from OnFixedStep, so the two strings must
// stay the same.
void Motorbike_Controller::Describe(engine::Fields& f) {
  f.Add("FrontWT", &Motorbike_Controller::FrontWT)
      .Add("RearWT", &Motorbike_Controller::RearWT)
      .Add("FrontWC", &Motorbike_Controller::FrontWC)
      .Add("RearWC", &Motorbike_Controller::RearWC)
      .Add("engineTorque", &Motorbike_Controller::engineTorque)
      .Add("brakeTorque", &Motorbike_Controller::brakeTorque)
      .Add("maxSteerAngle", &Motorbike_Controller::maxSteerAngle)
      .Add("topSpeed", &Motorbike_Controller::topSpeed)
      .Add("boost", &Motorbike_Controller::boost)
      .Add("currentSpeed", &Motorbike_Controller::currentSpeed)
      .Add("numberOfGears", &Motorbike_Controller::numberOfGears)
      .Add("currentGear", &Motorbike_Controller::currentGear)
      .Add("centerOfMass", &Motorbike_Controller::centerOfMass)
      .Add("downforce", &Motorbike_Controller::downforce)
      .Add("leanAmount", &Motorbike_Controller::leanAmount)
      .Add("maxLeanAngle", &Motorbike_Controller::maxLeanAngle)
      .Add("leanDamping", &Motorbike_Controller::leanDamping)
      .Add("steerHelper", &Motorbike_Controller::steerHelper)
      .Add("traction", &Motorbike_Controller::traction)
      .Add("engineAudioSource", &Motorbike_Controller::engineAudioSource)
      .Add("nitroAudioSource", &Motorbike_Controller::nitroAudioSource)
      .Add("engineSound", &Motorbike_Controller::engineSound)
      .Add("nitroSound", &Motorbike_Controller::nitroSound)
      .Add("crashSounds", &Motorbike_Controller::crashSounds)
      .Add("controllable", &Motorbike_Controller::controllable)
      .Add("reversing", &Motorbike_Controller::reversing)
      .Add("canSlipstream", &Motorbike_Controller::canSlipstream)
      .Add("nitro", &Motorbike_Controller::nitro)
      .Add("usingNitro", &Motorbike_Controller::usingNitro)
      .Add("chassis", &Motorbike_Controller::chassis)
      .Add("handlebars", &Motorbike_Controller::handlebars)
      .Add("brakelightGroup", &Motorbike_Controller::brakelightGroup)
      .Add("nitroGroup", &Motorbike_Controller::nitroGroup)
      .Add("slipstreamRayHeight", &Motorbike_Controller::slipstreamRayHeight)
      .Add("slipstreamRayLength", &Motorbike_Controller::slipstreamRayLength)
      .Add("slipstreamBoost", &Motorbike_Controller::slipstreamBoost)
      .Add("brakeForce", &Motorbike_Controller::brakeForce)
      .Add("nitroBoostAmount", &Motorbike_Controller::nitroBoostAmount)
      .Add("nitroRegenerationRate", &Motorbike_Controller::nitroRegenerationRate)
      .Add("nitroDepletionRate", &Motorbike_Controller::nitroDepletionRate)
      .Add("nitroCapacity", &Motorbike_Controller::nitroCapacity)
      .Add("motorInput", &Motorbike_Controller::motorInput)
      .Add("brakeInput", &Motorbike_Controller::brakeInput)
      .Add("steerInput", &Motorbike_Controller::steerInput)
      .Add("bStarted", &Motorbike_Controller::bStarted)
      .Add("bDriving", &Motorbike_Controller::bDriving)
      .Add("m_Animation", &Motorbike_Controller::m_Animation)
      .Add("m_Bike", &Motorbike_Controller::m_Bike)
      .Add("m_Biker", &Motorbike_Controller::m_Biker)
      .Op("StartDrive", &Motorbike_Controller::StartDrive)
      .Op("Stop", &Motorbike_Controller::Stop);
}

void Motorbike_Controller::OnStart() {
  // Must come before Initialize, which reads the chosen bike and the sound switch from it.
  m_MainManager = MainManager::Instance();
  Initialize();
}

// ---- set-up ------------------------------------------------------------------------

void Motorbike_Controller::Initialize() {
  ChooseSkin();
  SetUpBody();
  wheeltransformList = {FrontWT, RearWT};
  wheelcolliderList = {FrontWC, RearWC};
  gearRatio = vehicle::BuildGearRatio(numberOfGears, topSpeed);
  vehicle::SetUpLoop(engineAudioSource.Get(), engineSound, true);
  if (engineAudioSource && m_MainManager && !m_MainManager->bSound) engineAudioSource->volume = 0;
  vehicle::SetUpLoop(nitroAudioSource.Get(), nitroSound, false);
  if (nitroGroup) nitroGroup->SetActive(false);
  // In a race the bike waits under Stop until controllable is set again.
  if (controllable && RaceManager::Instance()) controllable = false;
  if (chassis) chassis->SetName("Chassis");
}

void Motorbike_Controller::ChooseSkin() {
  // carIndex counts from 0 and skins from 1. The clamp below touches skin_ only: a carIndex of 7
  // gives chosen 8 but skin 5.
  int chosen = m_MainManager ? m_MainManager->carIndex + 1 : 1;
  skin_ = engine::math::Clamp(chosen, 1, kPlayerSkins);
  if (object().HasTag("Opponent")) {
    engine::Random& random = engine::Random::Current();
    // An opponent draws again while it has the player's number: if the player chose 2, a drawn 2
    // is dropped and a 3 is kept.
    do {
      skin_ = random.Range(1, kOpponentSkins + 1);
    } while (skin_ == chosen);
  }
  // The number is appended as it is, so skin 3 loads biker_t03 and vexl-t3; a two-digit skin would
  // not fit the zero in the first name.
  ApplySkin(node(), m_Biker.Get(), "biker_t0" + std::to_string(skin_));
  ApplySkin(node(), m_Bike.Get(), "vexl-t" + std::to_string(skin_));
}

void Motorbike_Controller::SetUpBody() {
  rigid = GetComponent<engine::RigidBody>();
  if (!rigid) return;
  // The body must not tip over sideways; LeanChassis also writes its roll back to 0 each step.
  rigid->SetRollLocked(true);
  rigid->SetCenterOfMass(centerOfMass);
  rigid->SetMaxAngularVelocity(2);
}

// ---- every frame -------------------------------------------------------------------

void Motorbike_Controller::OnFrame() {
  vehicle::Steps::ShiftGears(*this, engine::Time::Current().frameTime());
  // Repeated every frame so that switching the sound off during a ride takes effect. It only mutes
  // and does not bring the volume back.
  if (engineAudioSource && m_MainManager && !m_MainManager->bSound) engineAudioSource->volume = 0;
}

// ---- every physics step ------------------------------------------------------------

// The shell leaves its running state when it shows the result of the player's race, but
// the race behind the result goes on until the others have finished too.
bool Motorbike_Controller::Running() const {
  if (m_MainManager && m_MainManager->bRunning) return true;
  const RaceManager* race = RaceManager::Instance();
  // A started race is not enough by itself: with bRunning false, the bike moves on only once the
  // player has finished or been knocked out.
  return race && race->raceStarted && (race->raceCompleted || race->raceKO);
}

void Motorbike_Controller::OnFixedStep() {
  // When this returns, wheels, lean, animation and brake lights stay as the last step left them.
  // Elsewhere a null main manager is tolerated, but here it keeps the bike from riding at all.
  if (!m_MainManager || !Running() || !rigid) return;
  float dt = engine::Time::Current().fixedStepTime();
  // Until bDriving is set the throttle is held fully open, over any value written to motorInput
  // before this step.
  if (!bDriving) motorInput = 1;
  if (!controllable) {
    Stop();
  } else {
    // Runs on the first controllable step only; bStarted keeps the start clip and the delayed call
    // from being repeated.
    if (!bStarted) {
      if (m_Animation) {
        m_Animation->BlendTo("drive-start");
        m_Animation->PlayQueued("drive-loop");
      }
      CallLater("StartDrive", 1);
      bStarted = true;
    }
    Ride(dt);
    // After Ride, because braking clears the rear motor torque that Ride has set.
    Brake();
  }
  WheelAllignment(dt);
  vehicle::Steps::ApplyDownforce(*this, *rigid, node());
  LeanChassis(dt);
  AnimateRider();
  ShowBrakeLights();
}

void Motorbike_Controller::Ride(float dt) {
  engine::PhysicsWheel* rear = RearWC.Get();
  engine::PhysicsWheel* front = FrontWC.Get();
  if (vehicle::Steps::ClampToSpeedLimit(*this, *rigid)) {
    if (rear) rear->motorTorque = 0;
  } else if (rear) {
    // Reversing takes its throttle from the brake input, so brakeInput 0.5 gives minus half of
    // engineTorque.
    rear->motorTorque = reversing ? -engineTorque * brakeInput : engineTorque * motorInput;
  }
  if (currentSpeed < speedLimit && motorInput > 0) rigid->AddForce(node().forward() * boost);
  // Steering narrows with speed, more gently than on the car: with maxSteerAngle 30, riding at
  // topSpeed still allows 25. topSpeed must not be 0.
  currentSteerAngle = engine::math::Lerp(maxSteerAngle, maxSteerAngle * 0.5f, currentSpeed / (topSpeed * 3));
  if (front) front->steerAngle = engine::math::Clamp(currentSteerAngle * steerInput, -maxSteerAngle, maxSteerAngle);
  vehicle::SteerHelper(Level().y, *rigid, wheelcolliderList, currentRotation, steerHelper);
  Traction();
  // Torque and steering above work from the speed and direction known before this call, while
  // Brake sees reversing as it stands afterwards.
  vehicle::Steps::MeasureAndDecide(*this, *rigid, node(), kMotorbikeReverseSpeedLimit);
  static constexpr float kRayAngles[3] = {-1.5f, 0, 1.5f};
  if (canSlipstream) vehicle::Steps::Slipstream(*this, *rigid, node(), kRayAngles);
  if (nitro) vehicle::Steps::Nitro(*this, *rigid, node(), dt);
}

void Motorbike_Controller::Brake() {
  engine::PhysicsWheel* rear = RearWC.Get();
  engine::PhysicsWheel* front = FrontWC.Get();
  if (!reversing && brakeInput > 0) {
    // This push does not scale with brakeInput; the rear wheel's brake torque does.
    rigid->AddForce(-node().forward() * brakeForce);
    if (rear) {
      rear->brakeTorque = brakeTorque * brakeInput;
      rear->motorTorque = 0;
    }
  } else {
    // Only the rear wheel is braked above, but both are released because Stop is handed both.
    if (rear) rear->brakeTorque = 0;
    if (front) front->brakeTorque = 0;
  }
  vehicle::Steps::Coast(*this, *rigid, node());
}

void Motorbike_Controller::Stop() { vehicle::Steps::Stop(*this, wheelcolliderList, wheelcolliderList); }

float Motorbike_Controller::CalculateSpeed() {
  currentSpeed = rigid ? vehicle::SpeedMph(*rigid) : 0.0f;
  return currentSpeed;
}

void Motorbike_Controller::Traction() {
  // Changes the stiffness in place on the rear, driven wheel and leaves the rest of its curve
  // alone; traction 0 means a stiffness of 1.
  if (RearWC) RearWC->sidewaysFriction.stiffness = traction + 1;
}

// ---- visuals -----------------------------------------------------------------------

void Motorbike_Controller::WheelAllignment(float dt) {
  engine::SceneObject* front = FrontWT.Get();
  const bool steered = front && FrontWC;
  for (size_t i = 0; i < wheeltransformList.size() && i < wheelcolliderList.size(); ++i) {
    engine::SceneObject* visual = wheeltransformList[i].Get();
    engine::PhysicsWheel* wheel = wheelcolliderList[i].Get();
    if (!visual || !wheel) continue;
    engine::Node& spun = visual->node();
    // Revolutions per minute to degrees in this step: 300 rpm over 0.02 s is 36 degrees.
    float turn = dt * wheel->rpm() / 60 * 360;
    // The turn is only added to the kept spin here. The wheel's rotation stays untouched until
    // SteerFrontWheel writes it, so Holds is still true there.
    if (steered && visual == front && frontWheel_.Holds(spun)) {
      frontWheel_.Spin(turn);
      continue;
    }
    // Multiplied on the right, so the wheel turns about its own axle whatever way it already
    // points.
    spun.SetLocalRotation(spun.localRotation() * glm::angleAxis(turn * engine::math::kDeg2Rad, engine::math::kRight));
  }
  // Has to follow the loop, as it combines this step's spin with the steer.
  if (steered) SteerFrontWheel(front->node(), FrontWC->steerAngle);
  // The wheels' spin and steer above are kept in the replay; where the wheels and the bars
  // hang is only drawn: with nobody watching it is left as it is.
  if (!engine::Engine::Current().watched()) return;
  PlaceVisualWheels();
  if (handlebars && FrontWC) {
    glm::quat wheelRotation = FrontWC->node().rotation();
    handlebars->node().SetRotation(wheelRotation * engine::math::Euler({0, FrontWC->steerAngle, wheelRotation.z}));
  }
}

// The front wheel keeps its spin and takes the physics wheel's steer: its angles are read back
// and written again with the steer as the new y less the wheel's z. From a wheel with no roll
// (z 0, or 180 with the spin read from the other side) that leaves it turned by the steer about
// its upright after its spin about its axle. While it stays so, that turn is made from the kept
// spin alone, without reading its angles back.
void Motorbike_Controller::SteerFrontWheel(engine::Node& wheel, float steerAngle) {
  if (frontWheel_.Holds(wheel)) {
    wheel.SetLocalRotation(frontWheel_.Steered(steerAngle));
  } else {
    glm::vec3 angles = wheel.localEuler();
    // With a steer of 20, a z of 0 writes y as 20 and a z of 180 writes it as -160.
    wheel.SetLocalEuler({angles.x, steerAngle - angles.z, angles.z});
    frontWheel_.Learn(angles);
  }
  // Must come after the rotation is written, or the next Holds would compare with an outdated one.
  frontWheel_.Leave(wheel);
}

bool Motorbike_Controller::FrontWheelTurn::Holds(const engine::Node& wheel) const {
  // The exact comparison is intended: if anything else has turned the wheel, even slightly, the
  // kept spin no longer counts and the angles are read again.
  return known && wheel.localRotation() == left;
}

void Motorbike_Controller::FrontWheelTurn::Spin(float degrees) {
  spin += degrees;
  // Keeps the spin small so that it does not lose precision on a long ride: 370 becomes 10 and
  // -370 becomes -10.
  if (!(std::abs(spin) < 360)) spin = std::fmod(spin, 360.0f);
}

glm::quat Motorbike_Controller::FrontWheelTurn::Steered(float steerAngle) const {
  // The spin about the axle is applied first and the steer second, so the steering axis stays
  // upright however far the wheel has rolled.
  return glm::angleAxis(steerAngle * engine::math::kDeg2Rad, engine::math::kUp) *
         glm::angleAxis(spin * engine::math::kDeg2Rad, engine::math::kRight);
}

void Motorbike_Controller::FrontWheelTurn::Learn(const glm::vec3& angles) {
  // Any other roll leaves known false, and each step then goes through the angles.
  known = angles.z == 0 || angles.z == 180;
  // At z 180 the same wheel is described from the other side, so an x of 30 means a spin of 150.
  spin = angles.z == 0 ? angles.x : 180 - angles.x;
}

// Read back from the node rather than taken from the computed value, so Holds compares like with
// like even if the setter adjusts what it stores.
void Motorbike_Controller::FrontWheelTurn::Leave(const engine::Node& wheel) { left = wheel.localRotation(); }

// Each visual wheel goes to its physics wheel's hub. They hang below the chassis as a rule:
// its world-to-local matrix, made once, serves both.
void Motorbike_Controller::PlaceVisualWheels() {
  const engine::Node* parent = nullptr;
  glm::mat4 toParent{1.0f};
  for (size_t i = 0; i < wheeltransformList.size() && i < wheelcolliderList.size(); ++i) {
    engine::SceneObject* visual = wheeltransformList[i].Get();
    engine::PhysicsWheel* wheel = wheelcolliderList[i].Get();
    if (!visual || !wheel) continue;
    engine::Node& placed = visual->node();
    glm::vec3 hub = wheel->hubPosition();
    // Without a parent, local and world space are the same, so the hub position is used directly.
    if (!placed.parent()) {
      placed.SetPosition(hub);
      continue;
    }
    // Starts out null, so the first parented wheel always fetches the matrix; a wheel under
    // another parent fetches a new one.
    if (placed.parent() != parent) {
      parent = placed.parent();
      toParent = parent->worldToLocal();
    }
    placed.SetLocalPosition(glm::vec3(toParent * glm::vec4(hub, 1)));
  }
}

void Motorbike_Controller::LeanChassis(float dt) {
  if (!chassis) return;
  glm::vec3 localVelocity = node().ToLocalDirection(rigid->velocity());
  // The lean changes sides when the bike rolls backwards; standing still counts as backwards.
  float direction = localVelocity.z > 0 ? -1.0f : 1.0f;
  float yawRate = node().ToLocalDirection(rigid->angularVelocity()).y;
  // Moves part of the way to the target each step. With dt 0.02 and leanDamping 5 that is a tenth:
  // from 0 towards -20 the lean becomes -2.
  lean_ = engine::math::Clamp(engine::math::Lerp(lean_, direction * yawRate * leanAmount, dt * leanDamping),
                              -maxLeanAngle, maxLeanAngle);
  float yaw = chassis->node().localRotation().y + rigid->angularVelocity().z;
  chassis->node().SetLocalRotation(engine::math::Euler({0, yaw, lean_}));
  const glm::vec2 level = Level();
  // Pitch and heading are kept and the roll is removed, so the physics body stays upright under
  // the leaning chassis.
  node().SetRotation(engine::math::Euler({level.x, level.y, 0}));
  // Replaces the unscaled centre from SetUpBody; the two agree at scale 1.
  rigid->SetCenterOfMass(centerOfMass * node().localScale());
}

// The body's pitch and heading, read once for the steer helper and the lean of a step: nothing
// between them turns the body.
glm::vec2 Motorbike_Controller::Level() {
  const glm::quat rotation = node().rotation();
  // The rotation itself is the cache key, so any turn of the body forces a new reading; levelRead_
  // covers the first call, when nothing has been read yet.
  if (!levelRead_ || rotation != levelOf_) {
    levelOf_ = rotation;
    level_ = engine::math::PitchAndYawOf(rotation);
    levelRead_ = true;
  }
  return level_;
}

void Motorbike_Controller::AnimateRider() {
  if (!m_Animation) return;
  // Reversing is checked first and wins over the steering clips. With neither flag set nothing is
  // blended, so the start clip plays on undisturbed.
  if (reversing) {
    m_Animation->BlendTo("backwards", kRiderFade);
  } else if (bDriving) {
    // Small steering is ignored: 0.1 and exactly 0.2 keep the loop, while -0.3 picks the left
    // clip.
    const char* clip = steerInput > 0.2f ? "drive-right" : steerInput < -0.2f ? "drive-left" : "drive-loop";
    m_Animation->BlendTo(clip, kRiderFade);
  }
}

void Motorbike_Controller::ShowBrakeLights() { vehicle::ShowBrakeLights(brakelightGroup.Get(), brakeInput > 0); }

void Motorbike_Controller::OnCollisionEntered(const engine::CollisionEvent& collision) {
  vehicle::PlayCrashSound(node(), collision, crashSounds, impactForce);
}

}  // namespace moltarra
