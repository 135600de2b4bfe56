#pragma once
// Small physics scenes for tests and benchmarks: grounds and wheeled test vehicles
// built from real components.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWheel.h"
#include "platform/physics/RigidBody.h"

namespace testing_support {

// A flat static box whose top face lies at y = top.
inline engine::SceneObject* MakeGround(float top = 0, float size = 500, const std::string& layer = "Track") {
  engine::SceneObject* ground = engine::CreateObject("Ground");
  ground->SetLayer(engine::Layers::Index(layer));
  ground->node().SetPosition({0, top - 1, 0});
  ground->AddComponent<engine::BoxCollider>()->SetSize({size, 2, size});
  return ground;
}

// A static triangle mesh: a square grid of cells x cells quads (two triangles each),
// `size` wide, centred on the origin, gently waved so that it is not a plane.
inline engine::SceneObject* MakeMeshGround(int cells, float size, float waves = 0.0f) {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  float step = size / static_cast<float>(cells);
  for (int z = 0; z <= cells; ++z) {
    for (int x = 0; x <= cells; ++x) {
      float px = -size / 2 + x * step;
      float pz = -size / 2 + z * step;
      vertices.push_back({px, waves * std::sin(px * 0.05f) * std::cos(pz * 0.05f), pz});
    }
  }
  auto at = [cells](int x, int z) { return static_cast<uint32_t>(z * (cells + 1) + x); };
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      indices.insert(indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1)});
      indices.insert(indices.end(), {at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    }
  }
  engine::SceneObject* ground = engine::CreateObject("MeshGround");
  ground->SetLayer(engine::Layers::Index("Track"));
  ground->AddComponent<engine::MeshCollider>()->SetMesh(std::move(vertices), std::move(indices));
  return ground;
}

// A wheeled test vehicle: a rigid body with a box for its hull and its wheels on
// child objects. Its origin sits midway between the axles at the wheels' nodes.
struct TestVehicle {
  engine::SceneObject* root = nullptr;
  engine::RigidBody* body = nullptr;
  std::vector<engine::PhysicsWheel*> wheels;  // a car: FL, FR, RL, RR; a bike: front, rear
  float wheelbase = 0;

  void SetMotorTorque(float torque) const {
    for (auto* wheel : wheels) wheel->motorTorque = torque;
  }
  void SetBrakeTorque(float torque) const {
    for (auto* wheel : wheels) wheel->brakeTorque = torque;
  }
  // Steers the front wheel(s).
  void SetSteerAngle(float degrees) const {
    size_t front = wheels.size() == 4 ? 2 : 1;
    for (size_t i = 0; i < front; ++i) wheels[i]->steerAngle = degrees;
  }
  float forwardSpeed() const { return glm::dot(body->velocity(), root->node().forward()); }
};

inline engine::PhysicsWheel* AddTestWheel(engine::SceneObject& root, const std::string& name, const glm::vec3& at,
                                          float radius, float travel, float spring, float damper) {
  engine::SceneObject* child = engine::CreateObject(name, &root.node());
  child->node().SetLocalPosition(at);
  auto* wheel = child->AddComponent<engine::PhysicsWheel>();
  wheel->radius = radius;
  wheel->suspensionDistance = travel;
  wheel->spring = spring;
  wheel->damper = damper;
  wheel->mass = 20;
  return wheel;
}

// A 1000 kg car with a 2.5 m wheelbase and a 1.6 m track; resting on flat ground
// its origin is 0.5 m above it.
inline TestVehicle MakeTestCar(const glm::vec3& position, const std::string& name = "TestCar") {
  TestVehicle car;
  car.root = engine::CreateObject(name);
  car.root->node().SetPosition(position);
  car.wheelbase = 2.5f;
  engine::SceneObject* hull = engine::CreateObject("Hull", &car.root->node());
  auto* box = hull->AddComponent<engine::BoxCollider>();
  box->SetSize({1.7f, 0.5f, 4.2f});
  box->SetCenter({0, 0.45f, 0});
  const char* names[] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
  const glm::vec3 places[] = {{-0.8f, 0, 1.25f}, {0.8f, 0, 1.25f}, {-0.8f, 0, -1.25f}, {0.8f, 0, -1.25f}};
  for (int i = 0; i < 4; ++i)
    car.wheels.push_back(AddTestWheel(*car.root, names[i], places[i], 0.35f, 0.3f, 35000, 4500));
  car.body = car.root->AddComponent<engine::RigidBody>();
  car.body->SetMass(1000);
  car.body->SetCenterOfMass({0, -0.1f, 0});
  return car;
}

// A 200 kg motorbike with a 1.4 m wheelbase that never rolls; resting on flat
// ground its origin is 0.43 m above it.
inline TestVehicle MakeTestBike(const glm::vec3& position, bool rollLocked = true,
                                const std::string& name = "TestBike") {
  TestVehicle bike;
  bike.root = engine::CreateObject(name);
  bike.root->node().SetPosition(position);
  bike.wheelbase = 1.4f;
  auto* box = bike.root->AddComponent<engine::BoxCollider>();
  box->SetSize({0.4f, 0.6f, 1.6f});
  box->SetCenter({0, 0.5f, 0});
  bike.wheels.push_back(AddTestWheel(*bike.root, "Front", {0, 0, 0.7f}, 0.33f, 0.2f, 20000, 2000));
  bike.wheels.push_back(AddTestWheel(*bike.root, "Rear", {0, 0, -0.7f}, 0.33f, 0.2f, 20000, 2000));
  bike.body = bike.root->AddComponent<engine::RigidBody>();
  bike.body->SetMass(200);
  bike.body->SetCenterOfMass({0, 0.2f, 0});
  bike.body->SetRollLocked(rollLocked);
  return bike;
}

// Holds a vehicle's forward speed near a target with its motor and brake torques.
class SpeedHolder : public engine::Component {
 public:
  TestVehicle vehicle;
  float targetSpeed = 0;
  float gain = 400;  // newton metres per m/s short of the target

  void OnFixedStep() override {
    float shortfall = targetSpeed - vehicle.forwardSpeed();
    vehicle.SetMotorTorque(std::clamp(shortfall * gain, -1500.0f, 1500.0f));
  }
};

}  // namespace testing_support
