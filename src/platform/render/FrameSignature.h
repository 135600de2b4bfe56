#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Camera;
struct SceneFrame;

// A cheap fingerprint of what a frame would draw, built up from its parts. Two frames
// with the same fingerprint show the same picture, so the second need not be drawn.
// Add plain values only (numbers, glm vectors and matrices, pointers): structs with
// padding would hash their padding too.
class FrameSignature {
 public:
  template <class T>
  requires std::is_trivially_copyable_v<T>
  void Add(const T& value) { AddBytes(&value, sizeof(T)); }
  void AddBytes(const void* data, size_t size);

  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

// Adds what the cameras see of a collected scene: the cameras' poses and settings, each
// draw's mesh (and its version), material values and place, the terrains, the lights and
// the environment. A scene with live particles never signs the same twice.
void SignScene(FrameSignature& signature, const SceneFrame& frame, const std::vector<Camera*>& cameras);

}  // namespace engine
