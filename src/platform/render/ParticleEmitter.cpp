/*
 * Simulates a list of particles on the CPU, stepped once per OnFrame with the frame time. Each
 * step ages and moves the living, removes the expired, then emits new ones, while SizeOf and
 * ColorOf derive a particle's look from its age. Enabling and disabling add the emitter to the
 * render system and remove it.
 */
#include "platform/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/render/RenderSystem.h"
#include "platform/time/Time.h"

namespace engine {

void ParticleEmitter::Describe(Fields& f) {
  f.Add("emissionRate", &ParticleEmitter::emissionRate)
      .Add("lifetime", &ParticleEmitter::lifetime)
      .Add("startSpeed", &ParticleEmitter::startSpeed)
      .Add("startSize", &ParticleEmitter::startSize)
      .Add("endSize", &ParticleEmitter::endSize)
      .Add("startColor", &ParticleEmitter::startColor)
      .Add("endColor", &ParticleEmitter::endColor)
      .Add("gravity", &ParticleEmitter::gravity)
      .Add("spreadAngle", &ParticleEmitter::spreadAngle)
      .Add("maxParticles", &ParticleEmitter::maxParticles)
      .Add("emitting", &ParticleEmitter::emitting)
      .Add("additive", &ParticleEmitter::additive)
      .Add("texture", &ParticleEmitter::texture);
}

void ParticleEmitter::OnEnable() { RenderSystem::Current().Add(*this); }

void ParticleEmitter::OnDisable() {
  emitAccumulator_ = 0.0f;
  // Uses Existing rather than Current and checks for null, as the render system may already be
  // gone.
  if (RenderSystem* system = RenderSystem::Existing()) system->Remove(*this);
}

void ParticleEmitter::OnFrame() { Simulate(Time::Current().frameTime()); }

void ParticleEmitter::Simulate(float dt) {
  if (dt <= 0.0f) return;
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!emitting || emissionRate <= 0.0f) {
    emitAccumulator_ = 0.0f;
    return;
  }
  // The fraction carries over, so low rates still emit: at 30 a second and steps of 0.05 the sum
  // is 1.5, emitting 1 and keeping 0.5, and the next step emits 2.
  emitAccumulator_ += emissionRate * dt;
  int due = static_cast<int>(emitAccumulator_);
  emitAccumulator_ -= static_cast<float>(due);
  Emit(due);
}

// Particles over maxParticles are dropped, not owed for later.
void ParticleEmitter::Emit(int count) {
  glm::vec3 origin = node().position();
  glm::quat rotation = node().rotation();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    p.position = origin;
    p.velocity = rotation * RandomDirection() * startSpeed;
    // Keeps the age / lifetime division in SizeOf and ColorOf away from zero.
    p.lifetime = std::max(lifetime, 1e-3f);
    particles_.push_back(p);
  }
}

float ParticleEmitter::SizeOf(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return startSize + (endSize - startSize) * t;
}

glm::vec4 ParticleEmitter::ColorOf(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return startColor + (endColor - startColor) * t;
}

float ParticleEmitter::NextRandom() {
  // xorshift32: cheap and independent of the game's generator.
  randomState_ ^= randomState_ << 13;
  // The state must start non-zero, since zero would only ever yield zero.
  randomState_ ^= randomState_ >> 17;
  randomState_ ^= randomState_ << 5;
  // Uses the low 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
  return static_cast<float>(randomState_ & 0xFFFFFF) / static_cast<float>(0x1000000);
}

glm::vec3 ParticleEmitter::RandomDirection() {
  // Uniform over the spherical cap around +z.
  float cosMax = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
  // Equal steps in z cover equal areas of a sphere, so an even z spreads directions evenly. An
  // angle of 0 gives z = 1 alone, 180 the full sphere.
  float z = 1.0f - NextRandom() * (1.0f - cosMax);
  float around = NextRandom() * glm::two_pi<float>();
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(around), r * std::sin(around), z};
}

MOLTARRA_COMPONENT(ParticleEmitter);

}  // namespace engine
