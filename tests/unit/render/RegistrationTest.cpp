// The renderer finds what it draws by registration: renderers, terrains, emitters,
// lights, cameras and render settings join while they are enabled on active objects and leave otherwise.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Terrain.h"

namespace moltarra::testing {
namespace {

// Looks for the very same object by address. T is deduced from both arguments, so a MeshRenderer
// sought in a list of Renderer pointers needs the base named explicitly, as in
// Holds<engine::Renderer>.
template <class T>
bool Holds(const std::vector<T*>& list, const T* member) {
  return std::find(list.begin(), list.end(), member) != list.end();
}

// Non-owning pointers to one object and its components; they are of use only while that object
// lives.
struct Drawables {
  engine::SceneObject* object;
  engine::MeshRenderer* renderer;
  engine::Terrain* terrain;
  engine::ParticleEmitter* emitter;
  engine::Light* light;
  engine::Camera* camera;
  engine::RenderSettings* settings;
};

Drawables MakeDrawables(engine::Node* parent = nullptr) {
  auto* object = engine::CreateObject("Everything", parent);
  object->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Box());
  // The values fill the fields by position, and a braced list is evaluated left to right, so the
  // components are added in the order the struct declares them.
  return {object,
          object->AddComponent<engine::MeshRenderer>(),
          object->AddComponent<engine::Terrain>(),
          object->AddComponent<engine::ParticleEmitter>(),
          object->AddComponent<engine::Light>(),
          object->AddComponent<engine::Camera>(),
          object->AddComponent<engine::RenderSettings>()};
}

// Expects the same answer from all six lists. Where only some components are disabled, the test
// calls Holds on single lists instead.
void ExpectRegistered(const Drawables& d, bool registered) {
  const auto& system = engine::RenderSystem::Current();
  EXPECT_EQ(Holds<engine::Renderer>(system.renderers(), d.renderer), registered);
  EXPECT_EQ(Holds(system.terrains(), d.terrain), registered);
  EXPECT_EQ(Holds(system.emitters(), d.emitter), registered);
  EXPECT_EQ(Holds(system.lights(), d.light), registered);
  EXPECT_EQ(Holds(system.cameras(), d.camera), registered);
  EXPECT_EQ(Holds(system.renderSettings(), d.settings), registered);
}

TEST(RenderRegistration, FollowsEnablingDeactivationAndDestruction) {
  engine::Engine engine(1);
  auto* parent = engine::CreateObject("Parent");
  Drawables d = MakeDrawables(&parent->node());
  d.settings->fogMode = engine::FogMode::Linear;
  engine.Tick(1.0f / 60.0f);
  ExpectRegistered(d, true);
  EXPECT_EQ(engine::RenderSettings::Current().fogMode, engine::FogMode::Linear);

  // No frame runs between the switch and the checks, so leaving and rejoining must happen within
  // SetActive itself.
  parent->SetActive(false);  // deactivating an ancestor takes the whole tree out
  ExpectRegistered(d, false);
  EXPECT_EQ(engine::Camera::Main(), nullptr);
  EXPECT_EQ(engine::Terrain::Active(), nullptr);
  EXPECT_EQ(engine::RenderSettings::Current().fogMode, engine::FogMode::None);  // the defaults again
  parent->SetActive(true);
  ExpectRegistered(d, true);

  // Disabling single components must take out just those: the light on the same object stays
  // registered.
  d.camera->SetEnabled(false);
  d.renderer->SetEnabled(false);
  d.settings->SetEnabled(false);
  EXPECT_EQ(engine::RenderSettings::Current().fogMode, engine::FogMode::None);
  EXPECT_FALSE(Holds(engine::RenderSystem::Current().cameras(), d.camera));
  EXPECT_FALSE(Holds<engine::Renderer>(engine::RenderSystem::Current().renderers(), d.renderer));
  EXPECT_TRUE(Holds(engine::RenderSystem::Current().lights(), d.light));
  d.camera->SetEnabled(true);
  d.renderer->SetEnabled(true);
  d.settings->SetEnabled(true);

  // Destruction is checked after a frame has run. The lists are tested for being empty rather than
  // searched for d's pointers, which must not be relied on once the objects are destroyed.
  engine::Destroy(parent);
  engine.Tick(1.0f / 60.0f);
  const auto& system = engine::RenderSystem::Current();
  EXPECT_TRUE(system.renderers().empty() && system.terrains().empty() && system.emitters().empty() &&
              system.lights().empty() && system.cameras().empty() && system.renderSettings().empty());
}

// An object made in the holding scene has enabled components yet must not be drawn. Instantiating
// it gives a copy that registers at once, without a frame, and the copy's camera becomes the main
// one.
TEST(RenderRegistration, TemplatesStayOutAndTheirCopiesJoin) {
  engine::Engine engine(1);
  auto* original = engine.holdingScene().CreateObject("Template");
  original->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Box());
  original->AddComponent<engine::MeshRenderer>();
  original->AddComponent<engine::Camera>();
  EXPECT_TRUE(engine::RenderSystem::Current().renderers().empty());
  EXPECT_TRUE(engine::RenderSystem::Current().cameras().empty());

  engine::SceneObject* copy = engine::Instantiate(*original);
  // Asserted rather than expected, because front() on an empty list is undefined.
  ASSERT_EQ(engine::RenderSystem::Current().renderers().size(), 1u);
  EXPECT_EQ(&engine::RenderSystem::Current().renderers().front()->object(), copy);
  EXPECT_EQ(&engine::Camera::Main()->object(), copy);
}

TEST(RenderRegistration, CamerasDrawByDepthAndTiesKeepTheOrderTheyJoined) {
  engine::Engine engine(1);
  auto make = [](const char* name, float depth) {
    // The camera joins as it is added, before its depth is set, so InRenderOrder must sort by the
    // depth at the time of the call. Overlay joins first but has depth 5, so it still comes last,
    // after the two cameras at 0.
    auto* camera = engine::CreateObject(name)->AddComponent<engine::Camera>();
    camera->depth = depth;
    return camera;
  };
  auto* overlay = make("Overlay", 5.0f);
  auto* first = make("First", 0.0f);
  auto* second = make("Second", 0.0f);
  EXPECT_EQ(engine::Camera::InRenderOrder(), (std::vector<engine::Camera*>{first, second, overlay}));
  first->SetEnabled(false);
  first->SetEnabled(true);  // joins again, now behind the other camera of its depth
  EXPECT_EQ(engine::Camera::InRenderOrder(), (std::vector<engine::Camera*>{second, first, overlay}));
  // With no camera tagged, the main one is the first in render order, now second. The MainCamera
  // tag outranks that order: first becomes the main camera although it draws after second.
  EXPECT_EQ(engine::Camera::Main(), second);
  first->object().SetTag("MainCamera");
  EXPECT_EQ(engine::Camera::Main(), first);
}

}  // namespace
}  // namespace moltarra::testing
