#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace engine {

class Camera;
struct SceneFrame;

// A cheap fingerprint of what a frame would draw, built up from its parts. Two frames
// with the same fingerprint show the same picture, so the second need not be drawn.
// Add plain values only (numbers, glm vectors and matrices, pointers): structs with
// padding would hash their padding too.
//
// Eight bytes a step, and inline: a race frame adds some thirty thousand small values
// (every draw's material and matrix, the vehicles' part matrices), which a byte at a time
// and a call each took more than half a millisecond.
class FrameSignature {
 public:
  // A value's size is fixed by its type, so it needs no length of its own.
  template <class T>
  requires std::is_trivially_copyable_v<T>
  void Add(const T& value) { AddWords(&value, sizeof(T)); }
  // Bytes of any length: the length goes in too, so a zero byte more or less still shows.
  void AddBytes(const void* data, size_t size) {
    AddWords(data, size);
    hash_ = Mix(hash_, size);
  }

  uint64_t value() const { return hash_; }

 private:
  // For a fixed word each step is a bijection of the state, so a change in any one word
  // always reaches the final value.
  static uint64_t Mix(uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 32);
  }
  void AddWords(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint64_t hash = hash_;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      hash = Mix(hash, word);
    }
    if (size > i) {
      uint64_t tail = 0;
      std::memcpy(&tail, bytes + i, size - i);
      hash = Mix(hash, tail);
    }
    hash_ = hash;
  }

  uint64_t hash_ = 14695981039346656037ull;
};

// Adds what the cameras see of a collected scene: the cameras' poses and settings, each
// draw's mesh (and its version), material values and place, the terrains, the lights and
// the environment. A scene with live particles never signs the same twice.
void SignScene(FrameSignature& signature, const SceneFrame& frame, const std::vector<Camera*>& cameras);

}  // namespace engine
