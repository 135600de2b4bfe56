/*
 * Does the arithmetic and the world queries beneath the templated steps shared by both vehicles.
 * The gear table is built first, then speed picks a gear from it and both together give the
 * engine's pitch. The slipstream and steering helpers read the physics world, and the steering one
 * keeps its heading in a variable of the caller. What is remembered here is the list of emitters
 * in GroupEmitters and one ray neighbourhood shared by all vehicles.
 */
#include "vehicles/VehicleDrive.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Rotation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RayHit.h"
#include "platform/physics/RayNeighbourhood.h"
#include "platform/time/Random.h"
#include "race/SoundManager.h"
#include "shell/MainManager.h"
#include "track/Statistics.h"

namespace moltarra::vehicle {

// Has to come after whatever sets the volume in the same step, since it overwrites the result with
// 0. Without a shell the volume stands.
void MuteWhenEffectsOff(const MainManager* shell, engine::AudioSource* source) {
  if (source && shell && !shell->bSound) source->volume = 0;
}

std::vector<float> BuildGearRatio(int numberOfGears, float topSpeed) {
  std::vector<float> ratio;
  if (numberOfGears < 1) return ratio;
  for (int i = 0; i < numberOfGears; ++i) {
    ratio.push_back(engine::math::Lerp(0, topSpeed, static_cast<float>(i) / static_cast<float>(numberOfGears)));
  }
  // Replaces the last entry, leaving a wide top gear: 6 gears and a top speed of 150 give 0, 25,
  // 50, 75, 100, 200.
  ratio.back() = topSpeed + 50;
  return ratio;
}

// With thresholds 0, 25, 50, 75, 100, 200 a speed of 60 gives gear 3. At 200 or more the result is
// 6, one past the last index, so it must be limited before it indexes the table.
int GearFor(const std::vector<float>& gearRatio, float speed) {
  int gear = 0;
  while (gear < static_cast<int>(gearRatio.size()) && !(speed < gearRatio[static_cast<size_t>(gear)])) ++gear;
  return gear;
}

// With those same thresholds, gear 3 at speed 60 lies between 50 and 75, giving (50 + 60) / (50 +
// 75) + 1 = 1.88.
float EnginePitch(const std::vector<float>& gearRatio, int gear, float speed) {
  if (gearRatio.empty()) return 1;
  int last = static_cast<int>(gearRatio.size()) - 1;
  int upper = std::min(gear, last);
  float hi = gearRatio[static_cast<size_t>(upper)];
  float lo = upper > 0 ? gearRatio[static_cast<size_t>(upper - 1)] : 0.0f;
  if (lo + hi <= 0) return 1;
  return (lo + speed) / (lo + hi) + 1;
}

float SpeedMph(const engine::RigidBody& body) {
  return static_cast<float>(engine::math::RoundHalfEven(static_cast<double>(body.speed()) * kMphPerMetrePerSecond));
}

float DragFor(float currentSpeed, float topSpeed) {
  // Without a usable top speed the full drag applies, which also avoids a division by zero.
  if (!(topSpeed > 0)) return 0.1f;
  return engine::math::Clamp(currentSpeed / topSpeed / 10, 0.0f, 0.1f);
}

void SetUpLoop(engine::AudioSource* source, const engine::AudioClip& clip, bool play) {
  if (!source) return;
  source->clip = clip;
  source->loop = true;
  source->positional = 1;
  source->minDistance = kSoundMinDistance;
  if (play) source->Play();
}

// Works from cheap to costly: vehicles' bodies near the rays, then each ray against those bodies,
// and only then real casts against everything around. The result is 0 to 3 and counts rays, not
// racers, so one racer met by two rays counts twice.
int SlipstreamRacersSeen(const engine::Node& vehicle, const engine::RigidBody& body, float height, float length,
                         const float (&angles)[3]) {
  glm::vec3 origin = vehicle.position() + glm::vec3(0, height, 0);
  uint32_t layers = engine::PhysicsWorld::DefaultRayLayers();
  glm::vec3 forward = vehicle.forward();
  glm::vec3 up = vehicle.up();
  glm::vec3 directions[3];
  glm::vec3 low = origin, high = origin;
  for (size_t i = 0; i < 3; ++i) {
    directions[i] = engine::math::AngleAxis(angles[i], up) * forward;
    float reach = glm::length(directions[i]);
    if (!(reach > 0)) continue;
    glm::vec3 end = origin + directions[i] / reach * length;
    low = glm::min(low, end);
    high = glm::max(high, end);
  }
  // Only another vehicle counts: with none in the rays' way no ray need be cast, and what
  // else lies around need not be looked up at all. The box is the one around the rays.
  static engine::RayNeighbourhood near;  // kept, so its lists keep their room
  near.GatherBodiesIn(low, high, layers, &body);
  if (!near.HoldsBodies()) return 0;
  bool mayMeet[3];
  bool any = false;
  for (size_t i = 0; i < 3; ++i) {
    mayMeet[i] = near.MayMeetBody(origin, directions[i], length);
    any = any || mayMeet[i];
  }
  if (!any) return 0;
  // Whatever the ray meets first, it is no racer unless the ray meets some vehicle at all.
  near.GatherIn(low, high, layers, &body);
  int seen = 0;
  for (size_t i = 0; i < 3; ++i) {
    if (!mayMeet[i]) continue;
    engine::RayHit hit;
    // The first thing met decides, so a wall in between hides the racer behind it.
    if (!near.CastRay(origin, directions[i], length, hit)) continue;
    if (!hit.collider) continue;
    engine::Node* root = hit.collider->object().node().root();
    if (root && root->object().GetComponent<Statistics>()) ++seen;
  }
  return seen;
}

bool SteerHelper(float yaw, engine::RigidBody& body, const std::vector<engine::Ref<engine::PhysicsWheel>>& wheels,
                 float& currentRotation, float steerHelper) {
  for (const auto& wheel : wheels) {
    engine::GroundContact contact;
    if (!wheel) return false;
    wheel->ReadGround(contact);
    // A zero normal is taken as a wheel off the ground. One such wheel ends the step with the
    // stored heading untouched, so the next helped step compares against the heading from before
    // the jump.
    if (contact.normal == glm::vec3(0.0f)) return false;
  }
  // A heading change from 30 to 34 with a helper of 0.5 turns the velocity by 2 degrees. Changes
  // of 10 or more are not applied, which covers the wrap from 359 to 1, where the plain difference
  // is 358; the new heading is still stored below.
  if (std::abs(currentRotation - yaw) < 10) {
    glm::quat turn = engine::math::AngleAxis((yaw - currentRotation) * steerHelper, engine::math::kUp);
    body.SetVelocity(turn * body.velocity());
  }
  currentRotation = yaw;
  return true;
}

void PlayCrashSound(const engine::Node& vehicle, const engine::CollisionEvent& collision,
                    const std::vector<engine::AudioClip>& crashSounds, float impactForce) {
  if (collision.contacts.empty() || crashSounds.empty()) return;
  if (!(glm::length(collision.relativeVelocity) > impactForce)) return;
  const engine::Collider* own = collision.contacts.front().thisCollider;
  // A contact made by the collider on the vehicle's parent node stays silent. Only the first
  // contact is examined.
  if (own && vehicle.parent() && &own->object().node() == vehicle.parent()) return;
  SoundManager* sounds = SoundManager::Instance();
  if (!sounds) return;
  int pick = engine::Random::Current().Range(0, static_cast<int>(crashSounds.size()));
  sounds->PlayClip(crashSounds[static_cast<size_t>(pick)], vehicle.position(), 0.75f);
}

void ShowBrakeLights(engine::SceneObject* group, bool braking) {
  if (group && engine::Engine::Current().watched()) group->SetActive(braking);
}

void GroupEmitters::Fade(engine::SceneObject& group, float rate, float t) {
  // Comparing the group's address and its change count keeps the lookup out of ordinary frames.
  if (&group != group_ || group.node().treeChanges() != treeSeen_) Gather(group);
  for (const auto& held : emitters_) {
    if (engine::ParticleEmitter* emitter = held.Get()) {
      // Moves by a share of the remaining gap: with t at 0.2 and a rate of 50, an emitter at 0
      // goes to 10, then 18.
      emitter->emissionRate = engine::math::Lerp(emitter->emissionRate, rate, t);
    }
  }
}

void GroupEmitters::Gather(engine::SceneObject& group) {
  group_ = &group;
  treeSeen_ = group.node().treeChanges();
  emitters_.clear();
  // Looks at direct children only, taking one emitter from each; the change count is stored with
  // the list so the two always match.
  for (engine::Node* child : group.node().children()) {
    if (auto* emitter = child->object().GetComponent<engine::ParticleEmitter>()) emitters_.emplace_back(emitter);
  }
}

}  // namespace moltarra::vehicle
