#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Texture.h"

namespace engine {

// A live particle, in world space.
struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
};

// Emits camera-facing spots from its node along its forward axis, spread over a
// cone. `emissionRate` (particles per second) may be changed every frame (the
// nitro flames fade by it). Particles live `lifetime` seconds of game time while
// they grow from startSize to endSize and fade from startColor to endColor.
// Their spread uses the emitter's own random sequence, so effects never change
// the game's seeded draws.
class ParticleEmitter : public Component {
 public:
  static void Describe(Fields& f);

  float emissionRate = 10.0f;
  float lifetime = 1.0f;
  float startSpeed = 2.0f;
  float startSize = 0.3f;
  float endSize = 0.6f;
  glm::vec4 startColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  glm::vec3 gravity{0.0f};
  float spreadAngle = 15.0f;  // degrees from the forward axis
  int maxParticles = 500;
  bool emitting = true;
  bool additive = false;
  std::shared_ptr<Texture> texture;  // none: soft round spots

  void Emit(int count);
  void Clear() { particles_.clear(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Moves, ages and emits over `dt` seconds (the per-frame hook does this with frame time).
  void Simulate(float dt);

  // Size and colour of a particle at its age.
  float SizeOf(const Particle& p) const;
  glm::vec4 ColorOf(const Particle& p) const;

  void OnFrame() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  float NextRandom();
  glm::vec3 RandomDirection();

  std::vector<Particle> particles_;
  float emitAccumulator_ = 0.0f;
  uint32_t randomState_ = 0x9E3779B9u;
};

}  // namespace engine
