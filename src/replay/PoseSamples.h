#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/math/Rotation.h"

namespace moltarra {

// One recorded pose of a vehicle: the root's world position and rotation, the first
// wheel's local Euler angles and the chassis's local Euler angles (degrees).
struct PoseSample {
  glm::vec3 pos{0.0f};
  glm::quat rot{1, 0, 0, 0};
  glm::vec3 wheelRot{0.0f};
  glm::vec3 chassisRot{0.0f};
};

// The local rotation recorded for a wheel or a chassis the vehicle does not have.
inline constexpr glm::quat kNoTurn{1, 0, 0, 0};

// The same pose as the replay keeps it for every racer every step: the first wheel's and the
// chassis's local rotations (identity when there is none), their Euler angles read only when
// a sample is read, so recording a race costs no angle readings.
struct TurnSample {
  glm::vec3 pos{0.0f};
  glm::quat rot{1, 0, 0, 0};
  glm::quat wheelTurn = kNoTurn;
  glm::quat chassisTurn = kNoTurn;

  // The first wheel's local Euler angles; (0, 0, 0) when the vehicle has no wheel.
  glm::vec3 wheelRot() const { return engine::math::ToEuler(wheelTurn); }
  // The chassis's local Euler angles; (0, 0, 0) when the vehicle has no chassis.
  glm::vec3 chassisRot() const { return engine::math::ToEuler(chassisTurn); }
};

// A growing list of samples kept in fixed-size blocks. A sample never changes once it is
// appended, so copies of the list share its blocks: copying costs one pointer per block,
// whatever the number of samples. Appending to a copy that shares a part-filled block
// gives the copy its own version of that one block, so neither list sees the other's
// new samples.
template <class Sample>
class PoseSamples {
 public:
  static constexpr size_t kBlockSamples = 1024;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const Sample& operator[](size_t index) const { return (*blocks_[index / kBlockSamples])[index % kBlockSamples]; }
  const Sample& back() const { return (*this)[count_ - 1]; }

  void push_back(const Sample& sample) {
    size_t inBlock = count_ % kBlockSamples;
    if (inBlock == 0) {
      blocks_.push_back(std::make_shared<Block>());
    } else if (blocks_.back().use_count() > 1) {
      blocks_.back() = std::make_shared<Block>(*blocks_.back());
    }
    (*blocks_.back())[inBlock] = sample;
    ++count_;
  }
  void clear() {
    blocks_.clear();
    count_ = 0;
  }

  // Bytes held by the blocks (shared blocks count once per list that holds them).
  size_t bytes() const { return blocks_.size() * sizeof(Block) + blocks_.capacity() * sizeof(BlockRef); }
  // Whether both lists hold the very same blocks (a copy, not a rewrite).
  bool SharesBlocksWith(const PoseSamples& other) const { return count_ == other.count_ && blocks_ == other.blocks_; }

 private:
  using Block = std::array<Sample, kBlockSamples>;
  using BlockRef = std::shared_ptr<Block>;
  std::vector<BlockRef> blocks_;
  size_t count_ = 0;
};

}  // namespace moltarra
