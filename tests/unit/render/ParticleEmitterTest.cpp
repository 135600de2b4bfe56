/*
 * Runs a particle emitter inside a real engine, stepping it in fixed sixtieths of a second and
 * checking how many particles live, how they move and how they fade. Each test gets its own seeded
 * engine and an emitter with known settings, then changes those settings between runs of frames.
 * Expected counts follow from rate times time, bounded by the lifetime and the particle cap.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/ParticleEmitter.h"

namespace moltarra::testing {
namespace {

using engine::ParticleEmitter;

class ParticleEmitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* object = engine::CreateObject("Nitro");
    object->node().SetPosition({1, 2, 3});
    emitter = object->AddComponent<ParticleEmitter>();
    emitter->emissionRate = 30.0f;
    emitter->lifetime = 0.5f;
    emitter->startSpeed = 4.0f;
    emitter->spreadAngle = 10.0f;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine_.Tick(1.0f / 60.0f);
  }
  // Built with the fixture, so it exists before SetUp creates an object. The seed 5 must match the
  // one in EffectsLeaveTheGamesRandomDrawsAlone.
  engine::Engine engine_{5};
  ParticleEmitter* emitter = nullptr;
};

TEST_F(ParticleEmitterTest, EmitsAtItsRateAndParticlesDieAtTheirLifetime) {
  Frames(12);  // 0.2 s at 30 per second
  EXPECT_EQ(emitter->particleCount(), 6);
  Frames(48);  // one second: only the last half second's particles are alive
  EXPECT_NEAR(emitter->particleCount(), 15, 1);
  for (const auto& p : emitter->particles()) {
    EXPECT_LT(p.age, 0.5f);
    // Thrown out along the node's forward axis (+z here), within the spread.
    glm::vec3 direction = glm::normalize(p.velocity);
    EXPECT_GT(direction.z, std::cos(glm::radians(10.01f)));
    EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-3f);
  }
}

TEST_F(ParticleEmitterTest, RateChangesTakeEffectAtOnce) {
  Frames(30);
  emitter->emissionRate = 0.0f;  // nitro off
  // 31 frames are about 0.517 s, just past the 0.5 s lifetime, so even the newest particle has
  // died.
  Frames(31);
  EXPECT_EQ(emitter->particleCount(), 0);
  emitter->emissionRate = 120.0f;
  Frames(30);
  EXPECT_NEAR(emitter->particleCount(), 60, 2);
}

TEST_F(ParticleEmitterTest, StandsStillWhileTimeIsStopped) {
  Frames(10);
  // A copy, not a reference: the emitter's own list could change during the frames that follow.
  auto before = emitter->particles();
  engine_.time().SetTimeScale(0.0f);
  Frames(10);
  ASSERT_EQ(emitter->particleCount(), static_cast<int>(before.size()));
  EXPECT_EQ(emitter->particles()[0].position, before[0].position);
}

TEST_F(ParticleEmitterTest, CapsItsCountAndFadesOverLife) {
  emitter->maxParticles = 4;
  emitter->emissionRate = 1000.0f;
  // Three frames at 1000 per second would emit about 50 particles, so the cap decides the count.
  Frames(3);
  EXPECT_EQ(emitter->particleCount(), 4);
  emitter->startSize = 1.0f;
  emitter->endSize = 3.0f;
  emitter->startColor = {1, 1, 1, 1};
  emitter->endColor = {1, 0, 0, 0};
  engine::Particle halfway;
  halfway.lifetime = 2.0f;
  halfway.age = 1.0f;
  EXPECT_FLOAT_EQ(emitter->SizeOf(halfway), 2.0f);
  EXPECT_EQ(emitter->ColorOf(halfway), glm::vec4(1, 0.5f, 0.5f, 0.5f));
}

TEST_F(ParticleEmitterTest, EffectsLeaveTheGamesRandomDrawsAlone) {
  float expected;
  {
    engine::Engine sameSeed(5);  // the first draw of a run seeded like the fixture's
    expected = sameSeed.random().Value();
  }
  // Had the emitter drawn from the engine's generator, the value read below would no longer be the
  // first of its sequence.
  Frames(30);
  ASSERT_GT(emitter->particleCount(), 0);
  EXPECT_EQ(engine_.random().Value(), expected);
}

}  // namespace
}  // namespace moltarra::testing
