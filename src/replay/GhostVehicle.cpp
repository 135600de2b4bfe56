/*
 * Records a vehicle's poses on fixed steps or drives a vehicle through recorded ones, as the
 * record and play flags decide. OnStart collects the wheels and the chassis, RecordStep appends to
 * vehiclePosition, and RideStep reads that same list through progress_. RideFrom links the two
 * roles: it hands one vehicle's list to another and sets that one to ride from the beginning. A
 * vehicle without wheels does neither.
 */
#include "replay/GhostVehicle.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/physics/RigidBody.h"

namespace moltarra {

MOLTARRA_COMPONENT(GhostVehicle);

void GhostVehicle::Describe(engine::Fields& f) {
  f.Add("record", &GhostVehicle::record)
      .Add("play", &GhostVehicle::play)
      .Op("CacheValues", &GhostVehicle::CacheValues)
      .Op("UseCachedValues", &GhostVehicle::UseCachedValues)
      .Op("ClearValues", &GhostVehicle::ClearValues);
}

void GhostVehicle::OnStart() { FindParts(); }

// Wheels are kept in walk order, and the first one found is the one RecordStep samples. If several
// parts are named "Chassis", the last one walked is used.
void GhostVehicle::FindParts() {
  node().Walk([this](engine::Node& each) {
    engine::SceneObject& part = each.object();
    if (part.HasTag("Wheel")) vehicleWheels.emplace_back(&part);
    if (part.name() == "Chassis") motorbikeChassis = &part;
  });
  if (vehicleWheels.empty()) {
    spdlog::error(
        "No wheels found! Please tag your wheel transforms 'Wheel' or reconfigure your car for the ghost vehicle to "
        "work properly");
  }
}

void GhostVehicle::OnFixedStep() {
  if (vehicleWheels.empty()) return;
  if (record) RecordStep();
  if (play) RideStep();
}

void GhostVehicle::RecordStep() {
  engine::SceneObject* wheel = vehicleWheels.front().Get();
  engine::SceneObject* chassis = motorbikeChassis.Get();
  vehiclePosition.push_back(VehiclePositions(node().position(), node().rotation(),
                                             wheel ? wheel->node().localEuler() : glm::vec3(0.0f),
                                             chassis ? chassis->node().localEuler() : glm::vec3(0.0f)));
}

void GhostVehicle::RideStep() {
  // The index is raised before the read: with 3 samples, two steps apply samples 1 and 2 and the
  // third destroys the object. An empty or one-sample list ends on the first step.
  if (progress_ + 1 >= static_cast<int>(vehiclePosition.size())) {
    engine::Destroy(&object());
    return;
  }
  ++progress_;
  const VehiclePositions& sample = vehiclePosition[static_cast<size_t>(progress_)];
  if (auto* body = GetComponent<engine::RigidBody>()) body->MovePosition(sample.pos);
  node().SetRotation(sample.rot);
  for (auto& wheel : vehicleWheels) {
    if (wheel) wheel->node().SetLocalEuler(glm::vec3(sample.wheelRot.x, 0, 0));
  }
  if (engine::SceneObject* chassis = motorbikeChassis.Get()) chassis->node().SetLocalEuler(sample.chassisRot);
}

void GhostVehicle::CacheValues() { vehiclePositionCache = vehiclePosition; }

void GhostVehicle::UseCachedValues() {
  if (!vehiclePositionCache.empty()) vehiclePosition = vehiclePositionCache;
}

// Drops only the current lap; vehiclePositionCache keeps its own hold on its blocks.
void GhostVehicle::ClearValues() { vehiclePosition.clear(); }

void GhostVehicle::RideFrom(const GhostVehicle& recorder) {
  vehiclePosition = recorder.vehiclePosition;
  vehiclePositionCache.clear();
  record = false;
  play = true;
  progress_ = 0;
}

}  // namespace moltarra
