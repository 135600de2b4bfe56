#pragma once
// The steps the motorbike and the car take alike. Each works on the controller it is
// given through the fields both controllers name the same way (a template rather than
// a common base, so that each controller reads as its own whole).
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/core/Node.h"
#include "platform/math/Numbers.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/physics/PhysicsWheel.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleEmitter.h"

namespace engine {
struct CollisionEvent;
}

namespace moltarra {
class MainManager;
}

namespace moltarra::vehicle {

inline constexpr float kMphPerMetrePerSecond = 2.237f;
inline constexpr float kCoastingForce = 250;
inline constexpr float kSoundMinDistance = 5;

// Speed thresholds in mph: entry i = topSpeed * i / gears, the last one topSpeed + 50.
std::vector<float> BuildGearRatio(int numberOfGears, float topSpeed);
// The number of thresholds at or below the speed.
int GearFor(const std::vector<float>& gearRatio, float speed);
// (lo + speed) / (lo + hi) + 1 between the thresholds around the speed; past the last
// threshold the last pair stands.
float EnginePitch(const std::vector<float>& gearRatio, int gear, float speed);
// The body's speed in whole mph, halves to the even neighbour.
float SpeedMph(const engine::RigidBody& body);
// Linear drag rising from 0 at rest to 0.1 at top speed.
float DragFor(float currentSpeed, float topSpeed);
// Gives a looping, fully positional source its clip.
void SetUpLoop(engine::AudioSource* source, const engine::AudioClip& clip, bool play);
// Every sound a vehicle makes (engine, nitro, skids) is silent while the shell's sound
// effects are switched off.
void MuteWhenEffectsOff(const MainManager* shell, engine::AudioSource* source);
// How many of the rays, turned about the vehicle's up by each angle from its forward,
// see a racer (a collider whose root carries race statistics).
int SlipstreamRacersSeen(const engine::Node& vehicle, const engine::RigidBody& body, float height, float length,
                         const float (&angles)[3]);
// Turns the velocity by the share of the change of the vehicle's heading (`yaw`, its world y
// angle) since the last helped step, when every wheel is on the ground. Returns false (the
// heading kept) otherwise.
bool SteerHelper(float yaw, engine::RigidBody& body, const std::vector<engine::Ref<engine::PhysicsWheel>>& wheels,
                 float& currentRotation, float steerHelper);
// Plays one of the clips at the vehicle for a hard enough impact.
void PlayCrashSound(const engine::Node& vehicle, const engine::CollisionEvent& collision,
                    const std::vector<engine::AudioClip>& crashSounds, float impactForce);
// Shows the brake-light group while braking. The lights are only drawn: while nobody watches
// the group is left as it is, and switching it on and off (a change to the vehicle's hierarchy
// each time) costs nothing.
void ShowBrakeLights(engine::SceneObject* group, bool braking);
// The particle emitters directly below a group (the nitro flames), looked up again only once
// something at or below the group changed or another group is given.
class GroupEmitters {
 public:
  // Fades every emitter directly below the group towards a rate.
  void Fade(engine::SceneObject& group, float rate, float t);

 private:
  void Gather(engine::SceneObject& group);

  const engine::SceneObject* group_ = nullptr;
  uint32_t treeSeen_ = 0;
  std::vector<engine::Ref<engine::ParticleEmitter>> emitters_;
};

// The shared steps, friends of both controllers (they read the controllers' working state).
struct Steps {
  // Gear and engine pitch and level, every frame.
  template <class Controller>
  static void ShiftGears(Controller& c, float dt) {
    c.currentGear = GearFor(c.gearRatio, c.currentSpeed);
    engine::AudioSource* engine = c.engineAudioSource.Get();
    if (!engine) return;
    engine->pitch = EnginePitch(c.gearRatio, c.currentGear, c.currentSpeed);
    engine->volume =
        engine::math::Lerp(engine->volume, engine::math::Clamp(std::abs(c.motorInput), 0.5f, 0.8f), 5 * dt);
  }

  // Held by the brakes: no throttle, no steering.
  template <class Controller>
  static void Stop(Controller& c, const std::vector<engine::Ref<engine::PhysicsWheel>>& motorOrder,
                   const std::vector<engine::Ref<engine::PhysicsWheel>>& brakeOrder) {
    c.steerInput = 0;
    c.motorInput = 0;
    c.CalculateSpeed();
    for (const auto& wheel : motorOrder) {
      if (wheel) wheel->motorTorque = 0;
    }
    for (const auto& wheel : brakeOrder) {
      if (wheel) wheel->brakeTorque = c.brakeTorque;
    }
  }

  // A force against the direction of travel while rolling free faster than 1 m/s.
  template <class Controller>
  static void Coast(Controller& c, engine::RigidBody& body, const engine::Node& node) {
    if (c.motorInput != 0 || c.brakeInput != 0 || body.speed() <= 1) return;
    float sign = c.velocityDir.z >= 0.01f ? -1.0f : 1.0f;
    body.AddForce(node.forward() * (sign * kCoastingForce));
  }

  template <class Controller>
  static void ApplyDownforce(Controller& c, engine::RigidBody& body, const engine::Node& node) {
    body.AddForce(-node.up() * (c.downforce * body.speed()));
  }

  // The speed limit, the reverse decision and the speed-dependent values after the wheels are set.
  template <class Controller>
  static void MeasureAndDecide(Controller& c, engine::RigidBody& body, const engine::Node& node, float reverseLimit) {
    c.CalculateSpeed();
    // The speed is a whole number of mph, so the drag mostly stays as it was.
    float drag = c.CalculateDrag();
    if (drag != body.drag()) body.SetDrag(drag);
    c.velocityDir = node.ToLocalDirection(body.velocity());
    if (c.brakeInput > 0 && c.velocityDir.z <= 0.01f) {
      c.speedLimit = reverseLimit;
      c.reversing = true;
    } else {
      c.reversing = false;
      c.speedLimit = c.topSpeed;
    }
  }

  // Above the limit the velocity is scaled back to it; returns true then.
  template <class Controller>
  static bool ClampToSpeedLimit(Controller& c, engine::RigidBody& body) {
    if (!(c.currentSpeed > c.speedLimit)) return false;
    glm::vec3 v = body.velocity();
    float length = glm::length(v);
    if (length > 0) body.SetVelocity(v / length * (c.speedLimit / kMphPerMetrePerSecond));
    return true;
  }

  template <class Controller>
  static void Slipstream(Controller& c, engine::RigidBody& body, const engine::Node& node, const float (&angles)[3]) {
    // Only a rider going faster than 25 mph on the throttle is drawn along: the rays are
    // looked along only then.
    if (!(c.currentSpeed > 25) || !(c.motorInput > 0)) return;
    int seen = SlipstreamRacersSeen(node, body, c.slipstreamRayHeight, c.slipstreamRayLength, angles);
    if (seen == 0) return;
    body.AddForce(node.forward() * (c.slipstreamBoost * static_cast<float>(seen)));
  }

  // Boosts while nitro is asked for with charge and throttle, refills while it is not.
  template <class Controller>
  static void Nitro(Controller& c, engine::RigidBody& body, const engine::Node& node, float dt) {
    engine::AudioSource* sound = c.nitroAudioSource.Get();
    engine::SceneObject* group = c.nitroGroup.Get();
    if (c.usingNitro && c.nitroCapacity > 0 && c.motorInput > 0) {
      c.nitroCapacity = std::max(0.0f, c.nitroCapacity - c.nitroDepletionRate * dt);
      body.AddForce(node.forward() * c.nitroBoostAmount);
      if (sound) {
        if (!sound->isPlaying()) sound->Play();
        sound->volume = engine::math::Lerp(sound->volume, 1, dt * 10);
        MuteWhenEffectsOff(c.m_MainManager.Get(), sound);
      }
      if (group) {
        if (!group->node().children().empty()) group->SetActive(true);
        c.nitroEmitters_.Fade(*group, 50, dt * 10);
      }
      return;
    }
    if (sound) sound->volume = engine::math::Lerp(sound->volume, 0, dt * 10);
    if (group) c.nitroEmitters_.Fade(*group, 0, dt * 10);
    if (!c.usingNitro) c.nitroCapacity = std::min(1.0f, c.nitroCapacity + c.nitroRegenerationRate * dt);
  }
};

}  // namespace moltarra::vehicle
