#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The run's one random generator; seeded once so a run with --seed repeats itself.
class Random {
 public:
  explicit Random(uint64_t seed = 0) { Seed(seed); }
  static Random& Current();

  void Seed(uint64_t seed);
  uint64_t seed() const { return seed_; }
  // A whole number from lower (inclusive) to upper (exclusive); lower when the range is empty.
  int Range(int lower, int upper);
  // A float from lower to upper (inclusive).
  float Range(float lower, float upper);
  float Value();  // 0..1 inclusive

 private:
  uint64_t Next();
  uint64_t seed_ = 0;
  std::mt19937_64 generator_;
};

}  // namespace engine
