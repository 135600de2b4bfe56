#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine {

// Which layers collide with which; symmetric. Everything collides until told otherwise.
class CollisionMatrix {
 public:
  CollisionMatrix();
  bool Collides(int a, int b) const;
  void Set(int a, int b, bool collide);
  // The layers that `layer` collides with, one bit per layer.
  uint32_t MaskOf(int layer) const;

 private:
  std::array<uint32_t, 32> rows_;
};

// The project's physics settings (assets/settings/physics.json):
//   {"gravity": [0, -9.81, 0],
//    "layers": {"Default": 0, "IgnoreCollision": 8, "Track": 9},
//    "ignoredPairs": [["IgnoreCollision", "Default"], ...],
//    "groundLayers": ["Track"]}
// "layers" names the layers (they are defined in the engine's layer table); each
// ignored pair of layer names stops those two colliding. Static colliders on a ground
// layer are what wheels ride on: a body that stands on all its wheels has no contacts with
// them, and a fast body's sweep does not stop at them (it guards against passing walls).
struct PhysicsSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  CollisionMatrix matrix;
  uint32_t groundLayers = 0;  // one bit per layer

  // What the game runs with when its settings file cannot be read.
  static PhysicsSettings Defaults();
  // Reads a settings file; a missing or damaged file gives the defaults, with an error line.
  static PhysicsSettings Load(const std::filesystem::path& path);
  static PhysicsSettings FromJson(const nlohmann::json& json, const std::string& source);
};

}  // namespace engine
