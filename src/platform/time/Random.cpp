/*
 * Turns the raw 64-bit draws of one seeded generator into ints and floats, so the same seed and
 * the same order of calls give the same values.
 */
#include "platform/time/Random.h"

#include "platform/core/Engine.h"

namespace engine {

Random& Random::Current() { return Engine::Current().random(); }

void Random::Seed(uint64_t seed) {
  seed_ = seed;
  generator_.seed(seed);
}

uint64_t Random::Next() { return generator_(); }

// Gives lower up to upper - 1.
int Random::Range(int lower, int upper) {
  if (upper <= lower) return lower;
  // Rejection sampling: the standard distributions differ between library versions.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(upper) - lower);
  // The largest usable multiple of span, so no remainder is favoured. For span 10, UINT64_MAX % 10
  // is 5, and the six highest draws are repeated.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t draw;
  do {
    draw = Next();
  } while (draw >= limit);
  return static_cast<int>(lower + static_cast<int64_t>(draw % span));
}

float Random::Value() {
  // The top 24 bits, divided by their maximum, give 0 to 1 with both ends possible.
  return static_cast<float>(static_cast<double>(Next() >> 40) / static_cast<double>((1ull << 24) - 1));
}

float Random::Range(float lower, float upper) { return lower + (upper - lower) * Value(); }

}  // namespace engine
