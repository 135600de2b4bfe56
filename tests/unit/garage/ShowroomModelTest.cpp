/*
 * Puts a ShowroomModel on an empty stand and checks what one frame makes of its settings: a child
 * for each listed part without physics or race statistics, or a log message and no children when
 * the vehicle or part is missing.
 */
#include <gtest/gtest.h>

#include "garage/ShowroomModel.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "track/Statistics.h"

namespace {

using ShowroomModelTest = testing_support::EngineTest;

// A showroom piece must be a look only: a body on the turntable would fall and drive.
TEST_F(ShowroomModelTest, CopiesTheSeenPartsOfTheVehicleWithoutItsPhysics) {
  struct Case {
    const char* vehicle;
    std::vector<std::string> parts;
  };
  const Case cases[] = {{"PlayerVehicles/Vexl", {"Chassis"}},
                        {"PlayerVehicles/Hatch", {"Body", "Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vehicle);
    testing_support::LogCapture log;
    engine::SceneObject* stand = engine::CreateObject("Stand");
    auto* model = stand->AddComponent<moltarra::ShowroomModel>();
    model->vehicleTemplate = c.vehicle;
    model->parts = c.parts;
    // The template name and parts are assigned after AddComponent, so the copies are looked for
    // only once a frame has run.
    Frames(1);
    EXPECT_TRUE(log.errors().empty()) << log.text();
    ASSERT_EQ(stand->node().children().size(), c.parts.size());
    // These searches are not limited to the stand, so a body or statistics component left
    // elsewhere by the copying would be found too.
    EXPECT_FALSE(engine::FindComponents<engine::MeshRenderer>().empty());
    EXPECT_TRUE(engine::FindComponents<engine::RigidBody>().empty());
    EXPECT_TRUE(engine::FindComponents<moltarra::Statistics>().empty());
    // The old stand has to go before the next case searches again; the extra frame lets the
    // destruction take effect.
    engine::Destroy(stand);
    Frames(1);
  }
}

TEST_F(ShowroomModelTest, AMissingVehicleOrPartGivesOneLine) {
  struct Case {
    const char* vehicle;
    const char* part;
    const char* line;
  };
  // The first case fails on the template itself, the second on a part of a template that the test
  // above uses with success.
  for (const Case& c : {Case{"PlayerVehicles/Nothing", "Chassis", "no vehicle template"},
                        Case{"PlayerVehicles/Vexl", "Wings", "has no part \"Wings\""}}) {
    testing_support::LogCapture log;
    auto* model = engine::CreateObject("Stand")->AddComponent<moltarra::ShowroomModel>();
    model->vehicleTemplate = c.vehicle;
    model->parts = {c.part};
    Frames(1);
    EXPECT_TRUE(log.Contains(c.line)) << log.text();
    EXPECT_TRUE(model->node().children().empty());
  }
}

}  // namespace
