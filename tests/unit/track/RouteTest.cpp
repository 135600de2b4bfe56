#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "support/EngineFixture.h"
#include "track/Checkpoint.h"
#include "track/CheckpointContainer.h"
#include "track/PathCreator.h"
#include "track/SpawnpointContainer.h"
#include "track/WaypointCircuit.h"

namespace {

using moltarra::WaypointCircuit;

class RouteTest : public testing_support::EngineTest {
 protected:
  // A route through the given corners, built as a track designer would: nodes first,
  // then the route component that lists them.
  WaypointCircuit& MakeRoute(const std::vector<glm::vec3>& corners) {
    engine::SceneObject* holder = engine::CreateObject("Route");
    std::vector<engine::Ref<engine::SceneObject>> items;
    for (size_t i = 0; i < corners.size(); ++i) {
      engine::SceneObject* node = engine::CreateObject("Node" + std::to_string(i), &holder->node());
      node->node().SetPosition(corners[i]);
      items.emplace_back(node);
    }
    holder->SetActive(false);
    auto* route = holder->AddComponent<WaypointCircuit>();
    route->waypointList.items = items;
    holder->SetActive(true);
    return *route;
  }
  WaypointCircuit& Square() { return MakeRoute({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}); }
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, tolerance)))
      << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", " << expected.y << ", "
      << expected.z << ")";
}

TEST_F(RouteTest, SquareRouteIsMeasuredAndSampledAlongTheCurve) {
  WaypointCircuit& route = Square();
  EXPECT_FLOAT_EQ(route.Length(), 40.0f);
  ExpectNear(route.GetRoutePosition(0), {0, 0, 0});
  ExpectNear(route.GetRoutePosition(10), {10, 0, 0});
  // Halfway along an edge the curve bulges outwards.
  ExpectNear(route.GetRoutePosition(15), {11.25f, 0, 5});
}

TEST_F(RouteTest, AnyDistanceWrapsIntoOneLap) {
  WaypointCircuit& route = Square();
  ExpectNear(route.GetRoutePosition(50), route.GetRoutePosition(10));
  ExpectNear(route.GetRoutePosition(-10), route.GetRoutePosition(30));
  ExpectNear(route.GetRoutePosition(40 * 7 + 15), route.GetRoutePosition(15));
}

TEST_F(RouteTest, DirectionAtANodeFollowsTheCurveNotTheEdge) {
  WaypointCircuit& route = Square();
  WaypointCircuit::RoutePoint point = route.GetRoutePoint(10);
  ExpectNear(point.position, {10, 0, 0});
  EXPECT_NEAR(glm::length(point.direction), 1.0f, 1e-4f);
  // The tangent at the corner (10, 0, 0) runs from the node before to the node after.
  ExpectNear(point.direction, glm::normalize(glm::vec3(1, 0, 1)), 0.02f);
}

// A caller's cursor only saves the search for the segment: whatever it samples, in any order,
// gives to the bit what a sample without it gives.
TEST_F(RouteTest, SamplingWithACursorGivesExactlyTheSamePoints) {
  // Uneven edges, a node given twice (a segment of no length) and a rise.
  WaypointCircuit& route =
      MakeRoute({{0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {20, 2, 1}, {24, 3, 12}, {10, 1, 30}, {-4, 0, 16}, {-2, 0, 5}});
  std::vector<float> walk;
  for (float d = -3; d < 3 * route.Length(); d += 0.37f) walk.push_back(d);  // on over laps
  for (float d = 60; d > -10; d -= 0.9f) walk.push_back(d);                  // backwards
  for (float d : {0.0f, 3.0f, 3.0001f, 2.9999f, 500.0f, 1.5f, route.Length(), -route.Length(), 1e9f, -0.0f})
    walk.push_back(d);  // jumps, node distances, wraps
  WaypointCircuit::Cursor cursor;
  for (float d : walk) {
    WaypointCircuit::RoutePoint plain = route.GetRoutePoint(d);
    WaypointCircuit::RoutePoint near = route.GetRoutePoint(d, cursor);
    EXPECT_EQ(near.position, plain.position) << d;
    EXPECT_EQ(near.direction, plain.direction) << d;
  }
}

TEST_F(RouteTest, NodesMovedAfterCreationDoNotChangeTheRoute) {
  WaypointCircuit& route = Square();
  route.Waypoints()[1]->node().SetPosition({50, 0, 0});
  EXPECT_FLOAT_EQ(route.Length(), 40.0f);
  ExpectNear(route.GetRoutePosition(10), {10, 0, 0});
}

TEST_F(RouteTest, RouteWithoutEnoughNodesLogsAndDoesNotCrash) {
  WaypointCircuit& route = MakeRoute({{3, 0, 4}});
  EXPECT_EQ(route.GetRoutePoint(12).direction, glm::vec3(0.0f));
}

using ContainerTest = testing_support::EngineTest;

engine::SceneObject* Child(engine::SceneObject& parent, const std::string& name) {
  return engine::CreateObject(name, &parent.node());
}

TEST_F(ContainerTest, ContainersNameTheirActiveNodesInHierarchyOrder) {
  engine::SceneObject* path = engine::CreateObject("Path");
  auto* creator = path->AddComponent<moltarra::PathCreator>();
  engine::SceneObject* a = Child(*path, "a");
  engine::SceneObject* aChild = Child(*a, "a child");
  engine::SceneObject* hidden = Child(*path, "hidden");
  hidden->SetActive(false);
  engine::SceneObject* b = Child(*path, "b");

  engine::SceneObject* grid = engine::CreateObject("Grid");
  auto* slots = grid->AddComponent<moltarra::SpawnpointContainer>();
  std::vector<engine::SceneObject*> gridNodes{Child(*grid, "x"), Child(*grid, "y"), Child(*grid, "z")};

  Frames(1);
  EXPECT_EQ(a->name(), "000");
  EXPECT_EQ(aChild->name(), "001");  // a parent before its children
  EXPECT_EQ(b->name(), "002");
  EXPECT_EQ(hidden->name(), "hidden");
  ASSERT_EQ(creator->nodes.size(), 4u);  // the container's own node first
  EXPECT_EQ(creator->nodes[0].Get(), path);

  EXPECT_EQ(gridNodes[0]->name(), "01");
  EXPECT_EQ(gridNodes[1]->name(), "02");
  EXPECT_EQ(gridNodes[2]->name(), "03");
  EXPECT_EQ(slots->spawnpoints.size(), 4u);

  // A path node renamed by hand, or one shown again, is numbered afresh the next frame.
  a->SetName("moved");
  hidden->SetActive(true);
  Frames(1);
  EXPECT_EQ(a->name(), "000");
  EXPECT_EQ(hidden->name(), "002");
  EXPECT_EQ(b->name(), "003");
  ASSERT_EQ(creator->nodes.size(), 5u);
  EXPECT_EQ(creator->nodes[3].Get(), hidden);

  // So is a path whose node went away, or whose node moved before its siblings.
  engine::Destroy(aChild);
  Frames(2);
  EXPECT_EQ(hidden->name(), "001");
  EXPECT_EQ(b->name(), "002");
  EXPECT_EQ(creator->nodes.size(), 4u);
  b->node().SetChildIndex(0);
  Frames(1);
  EXPECT_EQ(b->name(), "000");
  EXPECT_EQ(a->name(), "001");
  EXPECT_EQ(creator->nodes[1].Get(), b);

  // And so is a path with a node brought in from elsewhere, or renamed deep below it.
  engine::SceneObject* stray = engine::CreateObject("stray");
  stray->node().SetParent(&b->node());
  Frames(1);
  EXPECT_EQ(stray->name(), "001");
  EXPECT_EQ(a->name(), "002");
  stray->SetName("renamed");
  Frames(1);
  EXPECT_EQ(stray->name(), "001");
}

TEST_F(ContainerTest, CheckpointsAreNamedByTheirKind) {
  engine::SceneObject* container = engine::CreateObject("Checkpoints");
  engine::SceneObject* trap = Child(*container, "first");
  trap->AddComponent<moltarra::Checkpoint>();
  engine::SceneObject* timed = Child(*container, "second");
  timed->AddComponent<moltarra::Checkpoint>()->checkpointType = moltarra::Checkpoint::CheckpointType::TimeCheckpoint;
  container->AddComponent<moltarra::CheckpointContainer>();
  Frames(1);
  EXPECT_EQ(trap->name(), "Checkpoint(SpeedTrap)");
  EXPECT_EQ(timed->name(), "Checkpoint(TimeCheckpoint)");

  // The names follow a kind changed, a checkpoint given to a node already there, a name changed
  // by hand and a checkpoint taken away, each by the next frame.
  trap->GetComponent<moltarra::Checkpoint>()->checkpointType = moltarra::Checkpoint::CheckpointType::TimeCheckpoint;
  engine::SceneObject* plain = Child(*container, "third");
  Frames(1);
  EXPECT_EQ(trap->name(), "Checkpoint(TimeCheckpoint)");
  EXPECT_EQ(plain->name(), "third");
  plain->AddComponent<moltarra::Checkpoint>();
  Frames(1);
  EXPECT_EQ(plain->name(), "Checkpoint(SpeedTrap)");
  timed->SetName("renamed");
  Frames(1);
  EXPECT_EQ(timed->name(), "Checkpoint(TimeCheckpoint)");
  engine::Destroy(trap->GetComponent<moltarra::Checkpoint>());
  Frames(1);
  trap->SetName("gone");
  Frames(1);
  EXPECT_EQ(trap->name(), "gone");
  EXPECT_EQ(container->GetComponent<moltarra::CheckpointContainer>()->checkpoints.size(), 4u);
}

}  // namespace
