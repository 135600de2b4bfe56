// A group draws the mesh renderers below it together: one draw per material, each part
// still where its own object puts it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshGroupRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "support/EngineFixture.h"

namespace moltarra::testing {
namespace {

using engine::DrawItem;
using engine::DrawList;

engine::MaterialPtr Paint(glm::vec4 colour, engine::RenderMode mode = engine::RenderMode::Opaque) {
  auto material = std::make_shared<engine::Material>();
  material->color = colour;
  material->renderMode = mode;
  return material;
}

// The corners of every triangle an item draws, in the world, rounded and sorted.
std::vector<std::tuple<int, int, int>> WorldCorners(const DrawItem& item) {
  const engine::Mesh& mesh = *item.mesh;
  std::vector<std::tuple<int, int, int>> corners;
  for (uint32_t index : mesh.subMeshes[item.subMesh].indices) {
    glm::vec4 p(mesh.vertices[index], 1.0f);
    if (item.partRows) {
      const glm::vec4* rows = item.partRows + 3 * mesh.vertexParts[index];
      p = glm::vec4(glm::dot(rows[0], p), glm::dot(rows[1], p), glm::dot(rows[2], p), 1.0f);
    }
    glm::ivec3 at = glm::round(glm::vec3(item.model * p) * 1000.0f);
    corners.emplace_back(at.x, at.y, at.z);
  }
  std::sort(corners.begin(), corners.end());
  return corners;
}

std::vector<std::tuple<int, int, int>> WorldCorners(const std::vector<DrawItem>& items) {
  std::vector<std::tuple<int, int, int>> all;
  for (const DrawItem& item : items) {
    auto some = WorldCorners(item);
    all.insert(all.end(), some.begin(), some.end());
  }
  std::sort(all.begin(), all.end());
  return all;
}

class MeshGroupRendererTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    root = engine::CreateObject("Vehicle");
    root->node().SetPosition({10, 0, 5});
    group = root->AddComponent<engine::MeshGroupRenderer>();
    body = Part("Body", engine::MeshShapes::Box({1, 0.5f, 2}), red, &root->node(), {0, 0.5f, 0});
    wheel = Part("Wheel", engine::MeshShapes::Sphere(0.3f, 12, 8), black, &body->node(), {0, -0.3f, 0.8f});
    tank = Part("Tank", engine::MeshShapes::Sphere(0.4f, 12, 8), red, &body->node(), {0, 0.4f, 0});
    wheel->node().SetLocalEuler({30, 0, 0});
    Frames(1);
  }

  engine::SceneObject* Part(const char* name, engine::MeshPtr mesh, engine::MaterialPtr material, engine::Node* parent,
                            glm::vec3 at) {
    auto* part = engine::CreateObject(name, parent);
    part->node().SetLocalPosition(at);
    part->AddComponent<engine::MeshSource>()->SetMesh(std::move(mesh));
    part->AddComponent<engine::MeshRenderer>()->SetMaterial(std::move(material));
    return part;
  }

  // What the scene's renderers hand over this frame (the group's and the parts' own).
  std::vector<DrawItem> Draws() {
    DrawList list;
    for (auto* object : {root, body, wheel, tank}) {
      if (!object) continue;
      if (auto* renderer = object->GetComponent<engine::Renderer>(); renderer && renderer->isLive())
        renderer->CollectDraws(list);
    }
    return list.items();
  }
  // What the parts would draw each on its own.
  static std::vector<DrawItem> OwnDraws(std::initializer_list<engine::SceneObject*> parts) {
    DrawList list;
    for (auto* part : parts) part->GetComponent<engine::MeshRenderer>()->AddOwnDraws(list);
    return list.items();
  }
  static std::vector<DrawItem> WithMaterial(const std::vector<DrawItem>& items, const engine::MaterialPtr& material) {
    std::vector<DrawItem> chosen;
    for (const DrawItem& item : items) {
      if (item.material == material.get()) chosen.push_back(item);
    }
    return chosen;
  }

  engine::MaterialPtr red = Paint({0.8f, 0.1f, 0.1f, 1});
  engine::MaterialPtr black = Paint({0.1f, 0.1f, 0.1f, 1});
  engine::SceneObject* root = nullptr;
  engine::MeshGroupRenderer* group = nullptr;
  engine::SceneObject *body = nullptr, *wheel = nullptr, *tank = nullptr;
};

TEST_F(MeshGroupRendererTest, PartsSharingAMaterialAreOneDrawThatPutsEachPartWhereItsObjectIs) {
  std::vector<DrawItem> draws = Draws();
  ASSERT_EQ(draws.size(), 2u);  // red and black; the parts draw nothing of their own
  EXPECT_EQ(group->packCount(), 1);
  for (const auto& [material, parts] :
       {std::pair{red, std::vector{body, tank}}, std::pair{black, std::vector{wheel}}}) {
    std::vector<DrawItem> mine = WithMaterial(draws, material);
    ASSERT_EQ(mine.size(), 1u);
    std::vector<DrawItem> apart;
    for (auto* part : parts) {
      auto own = OwnDraws({part});
      apart.insert(apart.end(), own.begin(), own.end());
    }
    EXPECT_EQ(WorldCorners(mine), WorldCorners(apart));
    engine::Bounds expected;
    for (auto* part : parts) expected.Encapsulate(part->GetComponent<engine::MeshRenderer>()->worldBounds());
    EXPECT_NEAR(glm::distance(mine[0].bounds.min, expected.min), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(mine[0].bounds.max, expected.max), 0.0f, 1e-4f);
  }

  // Moving parts moves only their matrices: the packed mesh stays.
  const engine::Mesh* packed = group->packedMesh(0);
  root->node().SetPosition({-3, 1, 0});
  wheel->node().SetLocalEuler({75, 0, 0});
  draws = Draws();
  EXPECT_EQ(group->packedMesh(0), packed);
  EXPECT_EQ(WorldCorners(WithMaterial(draws, black)), WorldCorners(OwnDraws({wheel})));
  EXPECT_EQ(WorldCorners(WithMaterial(draws, red)), WorldCorners(OwnDraws({body, tank})));
}

// A change of a part after packing: what the frame then draws, against what the parts
// would draw each on its own.
TEST_F(MeshGroupRendererTest, HiddenChangedAndSeeThroughPartsAreDrawnAsTheyWouldBeAlone) {
  struct Case {
    const char* change;
    std::function<void()> make;
    std::vector<engine::SceneObject*> visible;
    size_t draws;
  };
  auto glass = Paint({0.6f, 0.8f, 1.0f, 0.4f}, engine::RenderMode::Transparent);
  const std::vector<Case> cases = {
      {"a part hidden", [&] { tank->SetActive(false); }, {body, wheel}, 2},
      {"every part of a material hidden", [&] { wheel->SetActive(false); }, {body}, 1},
      {"a part's renderer disabled", [&] { body->GetComponent<engine::MeshRenderer>()->SetEnabled(false); }, {}, 0},
      {"all shown again",
       [&] {
         tank->SetActive(true);
         wheel->SetActive(true);
         body->GetComponent<engine::MeshRenderer>()->SetEnabled(true);
       },
       {body, wheel, tank},
       2},
      {"a part in another material",
       [&] { tank->GetComponent<engine::MeshRenderer>()->SetMaterial(black); },
       {body, wheel, tank},
       2},
      {"a part made see-through",
       [&] { wheel->GetComponent<engine::MeshRenderer>()->SetMaterial(glass); },
       {body, wheel, tank},
       3},
      {"a part's mesh replaced",
       [&] {
         tank->GetComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Box({0.2f, 0.2f, 0.2f}));
       },
       {body, wheel, tank},
       3},
      {"a part destroyed",
       [&] {
         engine::Destroy(tank);
         tank = nullptr;
       },
       {body, wheel},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    Frames(1);
    std::vector<DrawItem> draws = Draws();
    EXPECT_EQ(draws.size(), c.draws);
    std::vector<DrawItem> apart;
    for (auto* part : c.visible) {
      auto own = OwnDraws({part});
      apart.insert(apart.end(), own.begin(), own.end());
    }
    // Hidden parts' corners all fall on one point, the world's origin times nothing.
    auto drawn = WorldCorners(draws);
    drawn.erase(std::remove(drawn.begin(), drawn.end(), std::tuple<int, int, int>{0, 0, 0}), drawn.end());
    EXPECT_EQ(drawn, WorldCorners(apart));
    for (const DrawItem& item : draws) {
      if (item.material->isTranslucent()) {
        EXPECT_EQ(item.partRows, nullptr) << "see-through parts are sorted alone";
      }
    }
  }
}

// `mesh` taken `steps` versions coarser, as far as it has them.
const engine::Mesh* CoarserBy(const engine::Mesh* mesh, int steps) {
  for (int step = 0; step < steps && mesh->coarser; ++step) mesh = mesh->coarser.get();
  return mesh;
}

// Each coarser version of a pack draws every part in that version of its own mesh (or its
// coarsest, or as it is when it has none), each where its object puts it.
TEST_F(MeshGroupRendererTest, APacksCoarserVersionsHoldEachPartsOwnCoarserVersions) {
  std::string error;
  auto round = [&](const char* json) { return engine::Mesh::FromJson(engine::Json::parse(json), error); };
  wheel->GetComponent<engine::MeshSource>()->SetMesh(round(R"({"shape": "Torus", "radius": 0.3, "tubeRadius": 0.1})"));
  tank->GetComponent<engine::MeshSource>()->SetMesh(round(R"({"shape": "Cylinder", "radius": 0.4, "segments": 8})"));
  Frames(1);
  const std::vector<DrawItem> draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  for (int steps = 0; steps <= 2; ++steps) {
    SCOPED_TRACE(steps);
    for (const DrawItem& packed : draws) {
      DrawItem coarse = packed;
      coarse.mesh = CoarserBy(packed.mesh, steps);
      EXPECT_EQ(coarse.mesh->subMeshCount(), packed.mesh->subMeshCount());
      std::vector<DrawItem> apart;
      for (auto* part : {body, wheel, tank}) {
        for (DrawItem own : OwnDraws({part})) {
          own.mesh = CoarserBy(own.mesh, steps);
          if (own.material == packed.material) apart.push_back(own);
        }
      }
      EXPECT_EQ(WorldCorners(coarse), WorldCorners(apart));
    }
  }
  // The torus has two coarser versions, so the pack has too; the cylinder only one.
  EXPECT_NE(CoarserBy(draws[0].mesh, 2), CoarserBy(draws[0].mesh, 1));
  EXPECT_FALSE(CoarserBy(draws[0].mesh, 2)->coarser);
}

TEST_F(MeshGroupRendererTest, ADisabledGroupLetsItsPartsDrawThemselves) {
  group->SetEnabled(false);
  Frames(1);
  DrawList list;
  for (auto* part : {body, wheel, tank}) part->GetComponent<engine::MeshRenderer>()->CollectDraws(list);
  EXPECT_EQ(list.items().size(), 3u);
  for (const DrawItem& item : list.items()) EXPECT_EQ(item.partRows, nullptr);

  group->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Draws().size(), 2u);
}

TEST_F(MeshGroupRendererTest, MorePartsThanOneDrawMovesGoInSeveralPacks) {
  for (int i = 0; i < engine::kMaxDrawParts + 6; ++i)
    Part("Stud", engine::MeshShapes::Box({0.05f, 0.05f, 0.05f}), red, &body->node(), {0.01f * i, 0, 0});
  engine::Destroy(group);
  Frames(1);
  group = root->AddComponent<engine::MeshGroupRenderer>();
  Frames(1);
  DrawList list;
  group->CollectDraws(list);
  EXPECT_EQ(group->packCount(), 2);
  ASSERT_EQ(list.items().size(), 3u);  // red and black in the first pack, red in the second
  int parts = 0;
  for (const DrawItem& item : list.items()) {
    EXPECT_LE(item.partCount, engine::kMaxDrawParts);
    auto highest = *std::max_element(item.mesh->vertexParts.begin(), item.mesh->vertexParts.end());
    EXPECT_LT(highest, item.partCount);
    if (item.material == red.get()) parts += item.partCount;
  }
  EXPECT_EQ(parts, engine::kMaxDrawParts + 9);
}

// A renderer keeps its mesh source between frames; one destroyed, or destroyed and replaced
// (before or after it is gone), is never drawn from again, alone or in a group.
TEST_F(MeshGroupRendererTest, ADestroyedOrReplacedMeshSourceIsNeverDrawnFrom) {
  enum class Replace { No, AddedBeforeItIsGone, AddedAfterItIsGone };
  for (Replace replace : {Replace::No, Replace::AddedBeforeItIsGone, Replace::AddedAfterItIsGone}) {
    SCOPED_TRACE(static_cast<int>(replace));
    auto* lone = Part("Lone", engine::MeshShapes::Box({1, 1, 1}), red, nullptr, {0, 3, 0});
    auto* renderer = lone->GetComponent<engine::MeshRenderer>();
    DrawList before;
    renderer->CollectDraws(before);
    ASSERT_EQ(before.items().size(), 1u);

    const engine::MeshPtr fresh = engine::MeshShapes::Sphere(0.5f, 8, 6);
    auto addFresh = [&] { lone->AddComponent<engine::MeshSource>()->SetMesh(fresh); };
    engine::Destroy(lone->GetComponent<engine::MeshSource>());
    if (replace == Replace::AddedBeforeItIsGone) addFresh();
    DrawList pending;  // asked while the old source is still there
    renderer->CollectDraws(pending);
    Frames(1);
    if (replace == Replace::AddedAfterItIsGone) addFresh();

    DrawList after;
    renderer->CollectDraws(after);
    if (replace == Replace::No) {
      EXPECT_TRUE(after.items().empty());
      EXPECT_EQ(renderer->mesh(), nullptr);
    } else {
      ASSERT_EQ(after.items().size(), 1u);
      EXPECT_EQ(after.items()[0].mesh, fresh.get());
      EXPECT_NEAR(renderer->worldBounds().max.y, 3.5f, 1e-4f);
    }
    engine::Destroy(lone);
    Frames(1);
  }

  // A grouped part losing its source leaves the pack without it.
  engine::Destroy(tank->GetComponent<engine::MeshSource>());
  Frames(1);
  auto drawn = WorldCorners(Draws());
  drawn.erase(std::remove(drawn.begin(), drawn.end(), std::tuple<int, int, int>{0, 0, 0}), drawn.end());
  EXPECT_EQ(drawn, WorldCorners(OwnDraws({body, wheel})));
  EXPECT_EQ(tank->GetComponent<engine::MeshRenderer>()->mesh(), nullptr);
}

}  // namespace
}  // namespace moltarra::testing
