#pragma once
// Real vehicles from the shipped templates in a small headless world: a flat ground,
// walls and ramps, with the shell running so that the controllers drive.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/resources/Resources.h"
#include "shell/MainManager.h"
#include "support/PhysicsTestVehicle.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"

namespace testing_support {

// The shell reports a race running (the bike's physics step waits for it).
inline void StartShellRunning() { moltarra::MainManager::Instance()->bRunning = true; }

// A copy of a vehicle template standing at a place, heading along +z turned by yaw degrees.
inline engine::SceneObject* SpawnVehicle(const std::string& templatePath, const glm::vec3& position, float yaw = 0) {
  engine::SceneObject* original = engine::Resources::LoadTemplate(templatePath);
  if (!original) return nullptr;
  engine::SceneObject* copy = engine::Instantiate(*original);
  copy->node().SetWorldPose(position, engine::math::Euler({0, yaw, 0}));
  return copy;
}

// A static box: a wall across the way, or a ramp when tilted.
inline engine::SceneObject* MakeBlock(const std::string& name, const glm::vec3& center, const glm::vec3& size,
                                      const glm::vec3& eulerDegrees = glm::vec3(0.0f)) {
  engine::SceneObject* block = engine::CreateObject(name);
  block->node().SetWorldPose(center, engine::math::Euler(eulerDegrees));
  block->AddComponent<engine::BoxCollider>()->SetSize(size);
  return block;
}

// The speed along the vehicle's own forward axis, metres per second.
inline float ForwardSpeed(const engine::SceneObject& vehicle) {
  auto* body = vehicle.GetComponent<engine::RigidBody>();
  return body ? glm::dot(body->velocity(), vehicle.node().forward()) : 0.0f;
}

}  // namespace testing_support
