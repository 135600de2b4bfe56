/*
 * Reads a track description once, when the component is created, and turns it into scene objects
 * below its own node. OnCreate resolves and reads the file, makes a TrackCentreLine from its
 * points and runs the Build steps, which place markers and triggers at stations of that line and
 * leave surface and scenery to helper functions. The containers made on the way are kept as
 * references, and HandToRaceManager passes them on, both at creation and at start. A missing name
 * or a refused file stops before anything is built.
 */
#include "track/TrackBuilder.h"

#include <spdlog/spdlog.h>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/app/AppOptions.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Formats.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/store/Store.h"
#include "race/RaceManager.h"
#include "track/BestLapKeys.h"
#include "track/Checkpoint.h"
#include "track/CheckpointContainer.h"
#include "track/PathCreator.h"
#include "track/SpawnpointContainer.h"
#include "track/TrackCentreLine.h"
#include "track/TrackFile.h"
#include "track/TrackParts.h"
#include "track/TrackScenery.h"
#include "track/TrackSurface.h"
#include "track/WaypointCircuit.h"

namespace moltarra {

MOLTARRA_COMPONENT(TrackBuilder);

namespace {

constexpr float kRouteNodeSpacing = 10.0f;
constexpr float kPathNodeSpacing = 20.0f;
// The first path node lies this far past the line: every racer's look-ahead point
// starts behind it, so the first node is always reached.
constexpr float kFirstPathNode = 10.0f;
constexpr float kTriggerDepth = 3.0f;  // deep enough that no racer passes through between two physics steps

using Station = TrackCentreLine::Station;

glm::quat Facing(const Station& s) { return engine::math::LookRotation(s.forward); }

// The station's position is used as a local one, so the centre line is laid out in the parent's
// space.
engine::SceneObject* Marker(engine::Node& parent, const std::string& name, const Station& s) {
  engine::SceneObject* object = parent.object().scene().CreateObject(name, &parent);
  object->node().SetLocalPosition(s.position);
  object->node().SetLocalRotation(Facing(s));
  return object;
}

// A trigger across the whole road (kerbs included), standing on it.
void AddTriggerAcross(engine::SceneObject& object, const Station& s) {
  auto* box = object.AddComponent<engine::BoxCollider>();
  box->SetTrigger(true);
  // The box reaches 3.5 m past each road edge, and its centre shifts sideways when the widths
  // differ. With 5 m on the left and 7 m on the right it is 19 m wide and centred 1 m to the
  // right, so it spans -8.5 to 10.5. Upwards it runs from 1 m below the marker to 4 m above.
  box->SetSize(glm::vec3(s.widthLeft + s.widthRight + 7.0f, 5.0f, kTriggerDepth));
  box->SetCenter(glm::vec3((s.widthRight - s.widthLeft) * 0.5f, 1.5f, 0.0f));
}

}  // namespace

void TrackBuilder::Describe(engine::Fields& f) { f.Add("track", &TrackBuilder::track); }

void TrackBuilder::OnCreate() {
  const auto& asked = engine::AppOptions::Current().track;
  std::string source = asked.empty() ? track : asked.string();
  if (source.empty()) {
    spdlog::error("TrackBuilder on \"{}\": no track named", object().name());
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  file_ = TrackFile::Resolve(source).string();
  auto result = TrackFile::Read(file_);
  if (!result.track) {
    spdlog::error("Track refused: {}", result.fault);
    // A track asked for on the command line that cannot be raced ends the run, as an
    // unknown scene does; a scene's own track leaves the scene running without one.
    if (!asked.empty() && engine::Engine::HasCurrent()) {
      std::fprintf(stderr, "moltarra: track refused: %s\n", result.fault.c_str());
      engine::Engine::Current().RequestQuit(2);
    }
    return;
  }
  // A track without a name of its own goes by its file name without the extension, so Harbour.json
  // becomes Harbour; the best lap is carried over under this name.
  trackName_ = result.track->name.empty() ? std::filesystem::path(file_).stem().string() : result.track->name;
  TrackCentreLine line(result.track->points);
  Build(*result.track, line);
  // The best lap was once kept under the scene's name; on the scene's own track it is this track's.
  if (engine::Store* store = engine::Store::Current(); store && asked.empty())
    BestLapKeys::CarryOverSceneBest(*store, object().scene().name(), trackName_);
  spdlog::info("Track \"{}\" built from {}: a lap of {:.0f} m, {} grid slots, {} checkpoints", result.track->name,
               file_, line.length(), result.track->gridSlots, result.track->checkpoints.size());
  spdlog::debug("Track \"{}\" read and built in {:.1f} ms", result.track->name,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  HandToRaceManager();
}

// OnCreate's hand-over does nothing if there is no race manager yet; this second try covers that,
// and slots already filled are left alone.
void TrackBuilder::OnStart() { HandToRaceManager(); }

void TrackBuilder::Build(const TrackDescription& description, const TrackCentreLine& line) {
  lapLength_ = line.length();
  BuildRoute(line);
  BuildPath(line);
  BuildGrid(description, line);
  BuildCheckpoints(description, line);
  BuildLineAndStart(description, line);
  tracksurface::BuildRoad(node(), line);
  tracksurface::BuildGround(node(), line, description);
  tracksurface::BuildBarriers(node(), line);
  trackscenery::BuildMarkings(node(), line, description);
  trackscenery::BuildGantry(node(), line);
  trackscenery::BuildGates(node(), line, description);
  trackscenery::BuildScenery(node(), line, description);
  // Set last, because HandToRaceManager passes nothing on until it is true.
  built_ = true;
}

void TrackBuilder::BuildRoute(const TrackCentreLine& line) {
  engine::SceneObject* route = trackparts::Group(node(), "Route");
  auto circuit = std::make_unique<WaypointCircuit>();
  int k = 0;
  for (const Station& s : line.Stations(kRouteNodeSpacing)) {
    circuit->waypointList.items.emplace_back(Marker(route->node(), "R" + engine::math::FormatThreeDigits(k++), s));
  }
  // Attached only once its list is full, so the circuit is not on the object without its
  // waypoints.
  route->Attach(std::move(circuit));
}

void TrackBuilder::BuildPath(const TrackCentreLine& line) {
  engine::SceneObject* path = trackparts::Group(node(), "Path");
  // The nodes run evenly from 10 m past the line to 10 m before it. A lap of 1010 m leaves 990 m,
  // which gives 49 whole gaps and so 50 nodes about 20.2 m apart. The minimum of four also keeps
  // the division by count - 1 below from hitting zero on a very short lap.
  int count = std::max(4, static_cast<int>((line.length() - 2 * kFirstPathNode) / kPathNodeSpacing) + 1);
  float spacing = (line.length() - 2 * kFirstPathNode) / (count - 1);
  for (int k = 0; k < count; ++k) {
    Marker(path->node(), engine::math::FormatThreeDigits(k), line.At(kFirstPathNode + k * spacing));
  }
  // Added after the nodes, so they are already children of the object when the component is
  // created.
  path->AddComponent<PathCreator>();
  path_ = engine::Ref<engine::SceneObject>(path);
}

void TrackBuilder::BuildGrid(const TrackDescription& description, const TrackCentreLine& line) {
  engine::SceneObject* grid = trackparts::Group(node(), "Grid");
  for (int slot = 1; slot <= description.gridSlots; ++slot) {
    Marker(grid->node(), engine::math::FormatTwoDigits(slot), trackscenery::GridSlot(line, description, slot));
  }
  grid->AddComponent<SpawnpointContainer>();
  grid_ = engine::Ref<engine::SceneObject>(grid);
}

void TrackBuilder::BuildCheckpoints(const TrackDescription& description, const TrackCentreLine& line) {
  engine::SceneObject* container = trackparts::Group(node(), "Checkpoints");
  for (const auto& marker : description.checkpoints) {
    Station s = line.At(marker.distance);
    bool trap = marker.type == Checkpoint::CheckpointType::Speedtrap;
    engine::SceneObject* object =
        Marker(container->node(), trap ? "Checkpoint(SpeedTrap)" : "Checkpoint(TimeCheckpoint)", s);
    auto* checkpoint = object->AddComponent<Checkpoint>();
    checkpoint->checkpointType = marker.type;
    checkpoint->timeToAdd = marker.timeToAdd;
    AddTriggerAcross(*object, s);
  }
  container->AddComponent<CheckpointContainer>();
  checkpoints_ = engine::Ref<engine::SceneObject>(container);
}

void TrackBuilder::BuildLineAndStart(const TrackDescription& description, const TrackCentreLine& line) {
  engine::SceneObject* finish = Marker(node(), "FinishLine", line.At(0));
  finish->SetTag("FinishLine");
  AddTriggerAcross(*finish, line.At(0));
  float runUp = description.timeTrialRunUp > 0 ? description.timeTrialRunUp : 20.0f;
  // The start point lies before the line, so the distance is negative and At wraps it: with a 40 m
  // grid, a 20 m run-up and a 1000 m lap it stands at 940 m.
  startPoint_ = engine::Ref<engine::SceneObject>(
      Marker(node(), "TimeTrialStart", line.At(-(trackscenery::GridLength(description) + runUp))));
}

void TrackBuilder::HandToRaceManager() {
  RaceManager* race = RaceManager::Instance();
  if (!race || !built_) return;
  if (!race->pathContainer) race->pathContainer = path_;
  if (!race->spawnpointContainer) race->spawnpointContainer = grid_;
  if (!race->checkpointContainer) race->checkpointContainer = checkpoints_;
  if (!race->startPoint) race->startPoint = startPoint_;
}

}  // namespace moltarra
