/*
 * Checks that copying an object tree yields an independent tree, and that nodes convert between
 * local and world space. Linker holds references, a list, a plain value and shared data; the tests
 * fill these in, instantiate the root and look at where the copy's references point. References to
 * something inside the copied tree must lead to its counterpart in the copy, while those to the
 * outside stay as they were.
 */
#include <gtest/gtest.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "support/EngineFixture.h"

namespace {

// A component that points at objects and components, inside and outside its tree.
class Linker : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Linker> peer;
  std::vector<engine::Ref<engine::SceneObject>> list;
  int value = 1;
  std::shared_ptr<const std::vector<float>> samples;
  // Tells when the created hook ran: -1 means not at all, -2 that it ran while target was still
  // empty, and any other number is the value it saw.
  int createdSeesValue = -1;
  static void Describe(engine::Fields& f) {
    f.Add("target", &Linker::target).Add("peer", &Linker::peer).Add("list", &Linker::list).Add("value", &Linker::value);
    f.Add("samples", &Linker::samples);
  }
  void OnCreate() override { createdSeesValue = target ? value : -2; }
};
MOLTARRA_COMPONENT(Linker);

using InstantiateTest = testing_support::EngineTest;

TEST_F(InstantiateTest, ReferencesInsideTheTreeAreRemappedOutsideKept) {
  auto* outside = engine::CreateObject("Track");
  auto* root = engine::CreateObject("Bike");
  auto* body = engine::CreateObject("Body", &root->node());
  body->node().SetLocalPosition({0, 1, 0});
  auto* rootLink = root->AddComponent<Linker>();
  auto* bodyLink = body->AddComponent<Linker>();
  rootLink->target = body;
  rootLink->peer = bodyLink;
  // Mixes a child, an outside object and the root itself, so one list has to be remapped entry by
  // entry, keeping its order.
  rootLink->list = {body, outside, root};
  rootLink->value = 7;
  rootLink->samples = std::make_shared<const std::vector<float>>(1000, 1.0f);
  bodyLink->target = outside;

  // glm takes w first, so this is the identity rotation and the copy is only moved.
  auto* copy = engine::Instantiate(*root, {5, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(copy, root);
  auto* copyBody = copy->node().Find("Body");
  ASSERT_NE(copyBody, nullptr);
  auto* copyLink = copy->GetComponent<Linker>();
  auto* copyBodyLink = copyBody->object().GetComponent<Linker>();
  EXPECT_EQ(copyLink->target.Get(), &copyBody->object());
  EXPECT_EQ(copyLink->peer.Get(), copyBodyLink);
  ASSERT_EQ(copyLink->list.size(), 3u);
  EXPECT_EQ(copyLink->list[0].Get(), &copyBody->object());
  EXPECT_EQ(copyLink->list[1].Get(), outside);
  EXPECT_EQ(copyLink->list[2].Get(), copy);
  EXPECT_EQ(copyBodyLink->target.Get(), outside);
  EXPECT_EQ(copyLink->value, 7);
  EXPECT_EQ(copyLink->samples.get(), rootLink->samples.get());  // shared, not copied
  // Created hooks run after the remapping.
  EXPECT_EQ(copyLink->createdSeesValue, 7);
  // The root went to x = 5 and the child keeps its local (0, 1, 0), which puts it at (5, 1, 0) in
  // the world.
  EXPECT_FLOAT_EQ(copyBody->position().x, 5.0f);
  EXPECT_FLOAT_EQ(copyBody->position().y, 1.0f);
}

TEST_F(InstantiateTest, FiftyNodeTemplateCopiesWholeTree) {
  auto* root = engine::CreateObject("Root");
  engine::Node* parent = &root->node();
  for (int i = 0; i < 49; ++i) {
    // Every seventh node starts again at the root, and the others hang below the node before:
    // seven chains of seven, so the copy is tested in both width and depth.
    auto* child = engine::CreateObject("N" + std::to_string(i), i % 7 == 0 ? &root->node() : parent);
    child->AddComponent<Linker>()->target = root;
    parent = &child->node();
  }
  auto* copy = engine::Instantiate(*root);
  int nodes = 0;
  int remapped = 0;
  copy->node().Walk([&](engine::Node& n) {
    ++nodes;
    // The root itself has no Linker, so 49 of the 50 nodes can match.
    if (auto* link = n.object().GetComponent<Linker>(); link && link->target.Get() == copy) ++remapped;
  });
  EXPECT_EQ(nodes, 50);
  EXPECT_EQ(remapped, 49);
}

TEST(NodeTest, WorldLocalConversionsAndLookAt) {
  // This test has no fixture, so it makes its own engine before any object is created.
  engine::Engine engine;
  auto* parent = engine::CreateObject("P");
  parent->node().SetPosition({10, 0, 0});
  parent->node().SetEuler({0, 90, 0});  // forward now points to +x
  auto* child = engine::CreateObject("C", &parent->node());
  // Two units along the parent's forward axis, which points to +x, lands at 10 + 2 = 12 in the
  // world.
  child->node().SetLocalPosition({0, 0, 2});
  glm::vec3 world = child->node().position();
  EXPECT_NEAR(world.x, 12.0f, 1e-4f);
  EXPECT_NEAR(world.z, 0.0f, 1e-4f);
  glm::vec3 back = parent->node().ToLocalPoint(world);
  EXPECT_NEAR(back.z, 2.0f, 1e-4f);
  EXPECT_NEAR(parent->node().ToWorldDirection({0, 0, 1}).x, 1.0f, 1e-4f);
  // Detached with its world pose kept: x stays 12 although the parent's offset is gone.
  child->node().SetParent(nullptr, true);
  EXPECT_NEAR(child->node().position().x, 12.0f, 1e-4f);
  // The target has the same x and y, so the child must face straight along +z with a yaw of 0.
  child->node().LookAt({12, 0, 10});
  EXPECT_NEAR(child->node().forward().z, 1.0f, 1e-4f);
  EXPECT_NEAR(child->node().euler().y, 0.0f, 1e-3f);
  // The version has to grow when the node moves, so a changed pose can be noticed by comparing
  // numbers.
  uint64_t version = child->node().poseVersion();
  child->node().Translate({0, 0, 1});
  EXPECT_GT(child->node().poseVersion(), version);
}

}  // namespace
