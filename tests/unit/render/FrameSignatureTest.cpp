// A frame's fingerprint tells a still picture from a changed one: every change of what is
// drawn must change it, or a window would go on showing an old frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/FrameSignature.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGroupRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "support/EngineFixture.h"

namespace moltarra::testing {
namespace {

uint64_t SignatureOf(const std::vector<uint8_t>& bytes, size_t size) {
  engine::FrameSignature signature;
  signature.AddBytes(bytes.data(), size);
  return signature.value();
}

TEST(FrameSignatureTest, AnyByteChangedOrAddedChangesTheValue) {
  // Lengths around the eight-byte steps: a word's bytes and the bytes after the last word.
  for (size_t size : {1u, 3u, 7u, 8u, 9u, 16u, 67u}) {
    std::vector<uint8_t> bytes(size + 1, 0);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    const uint64_t original = SignatureOf(bytes, size);
    EXPECT_EQ(SignatureOf(bytes, size), original) << size;
    EXPECT_NE(SignatureOf(bytes, size + 1), original) << "a zero byte more, length " << size;
    if (size > 1) {
      EXPECT_NE(SignatureOf(bytes, size - 1), original) << "a byte less, length " << size;
    }
    for (size_t i = 0; i < size; ++i) {
      for (uint8_t flip : {uint8_t{1}, uint8_t{0x80}, uint8_t{0xff}}) {
        std::vector<uint8_t> changed = bytes;
        changed[i] ^= flip;
        EXPECT_NE(SignatureOf(changed, size), original) << "byte " << i << " of " << size;
      }
    }
  }
}

// A vehicle packed into one mesh: its draws (one per material) share the part matrices.
class FrameSignatureSceneTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    root = engine::CreateObject("Vehicle");
    root->AddComponent<engine::MeshGroupRenderer>();
    body = Part("Body", red, &root->node(), {0, 0.5f, 0});
    wheel = Part("Wheel", black, &body->node(), {0, -0.3f, 0.8f});
    tank = Part("Tank", red, &body->node(), {0, 0.4f, 0});
    Frames(1);
  }

  engine::SceneObject* Part(const char* name, engine::MaterialPtr material, engine::Node* parent, glm::vec3 at) {
    auto* part = engine::CreateObject(name, parent);
    part->node().SetLocalPosition(at);
    part->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Sphere(0.3f, 12, 8));
    part->AddComponent<engine::MeshRenderer>()->SetMaterial(std::move(material));
    return part;
  }

  uint64_t Signature() {
    engine::SceneFrame frame;
    for (auto* object : {root, body, wheel, tank}) {
      if (auto* renderer = object->GetComponent<engine::Renderer>(); renderer && renderer->isLive())
        renderer->CollectDraws(frame.draws);
    }
    engine::FrameSignature signature;
    engine::SignScene(signature, frame, {});
    return signature.value();
  }

  engine::MaterialPtr red = std::make_shared<engine::Material>();
  engine::MaterialPtr black = std::make_shared<engine::Material>();
  engine::SceneObject *root = nullptr, *body = nullptr, *wheel = nullptr, *tank = nullptr;
};

TEST_F(FrameSignatureSceneTest, AnyPartOfAPackedVehicleMovingChangesTheSignature) {
  ASSERT_NE(red, black);
  const uint64_t still = Signature();
  EXPECT_EQ(Signature(), still);
  // The wheel is in the second draw, the tank in the first; both read the same matrices.
  for (auto* part : {body, wheel, tank}) {
    const glm::vec3 was = part->node().localPosition();
    part->node().SetLocalPosition(was + glm::vec3(0, 0, 0.01f));
    EXPECT_NE(Signature(), still) << part->name();
    part->node().SetLocalPosition(was);
    EXPECT_EQ(Signature(), still) << part->name();
  }
}

}  // namespace
}  // namespace moltarra::testing
