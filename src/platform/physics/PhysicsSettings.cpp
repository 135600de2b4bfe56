/*
 * Reads the physics settings from JSON and keeps the table of which layers may touch. Load parses
 * the file and hands it to FromJson, which reads the sections one by one; a file that cannot be
 * used at all gives Defaults instead. Within a usable file, a bad entry is logged and passed over
 * while the rest still counts. Layer names are resolved through the shared Layers registry, so
 * they must be defined before a pair or ground layer mentions them.
 */
#include "platform/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include <spdlog/spdlog.h>

#include <fstream>

#include "platform/core/Layers.h"
#include "platform/resources/JsonText.h"

namespace engine {

// All bits set: every pair collides until Set clears it.
CollisionMatrix::CollisionMatrix() { rows_.fill(0xffffffffu); }

bool CollisionMatrix::Collides(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (rows_[static_cast<size_t>(a)] >> b) & 1u;
}

// Writes both rows, so Collides(a, b) and Collides(b, a) agree. For a layer paired with itself the
// same bit is simply written twice.
void CollisionMatrix::Set(int a, int b, bool collide) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  auto set = [collide](uint32_t& row, int bit) { row = collide ? row | (1u << bit) : row & ~(1u << bit); };
  set(rows_[static_cast<size_t>(a)], b);
  set(rows_[static_cast<size_t>(b)], a);
}

// Bit b of the result is set when the layer collides with layer b; a layer out of range gets 0 and
// so collides with nothing.
uint32_t CollisionMatrix::MaskOf(int layer) const {
  return layer >= 0 && layer < 32 ? rows_[static_cast<size_t>(layer)] : 0u;
}

namespace {

// A body on "IgnoreCollision" passes through racers and itself but rests on the track.
constexpr const char* kDefaultIgnoredPairs[][2] = {
    {"IgnoreCollision", "Default"}, {"IgnoreCollision", "IgnoreCollision"}, {"IgnoreCollision", "Vehicle"}};

constexpr const char* kDefaultGroundLayer = "Track";

// Defines names in the shared registry, not in the settings being built, so they outlast this
// read.
void ReadLayers(const nlohmann::json& layers, const std::string& source) {
  if (!layers.is_object()) {
    spdlog::error("{}: \"layers\" should map layer names to numbers 0..31", source);
    return;
  }
  for (auto it = layers.begin(); it != layers.end(); ++it) {
    int index = -1;
    std::string ignored;
    if (!JsonText::ReadInt(it.value(), index, ignored) || index < 0 || index >= Layers::kCount) {
      spdlog::error("{}: layer \"{}\" needs a number 0..31, not {}", source, it.key(), JsonText::Short(it.value()));
      continue;
    }
    Layers::Define(index, it.key());
  }
}

void IgnorePair(CollisionMatrix& matrix, const std::string& a, const std::string& b, const std::string& source) {
  int first = Layers::Index(a);
  int second = Layers::Index(b);
  if (first < 0 || second < 0) {
    // When both names are unknown, only the first is reported.
    spdlog::error("{}: no layer named \"{}\"", source, first < 0 ? a : b);
    return;
  }
  matrix.Set(first, second, false);
}

void ReadIgnoredPairs(CollisionMatrix& matrix, const nlohmann::json& pairs, const std::string& source) {
  if (!pairs.is_array()) {
    spdlog::error("{}: \"ignoredPairs\" should be a list of [layer, layer] pairs", source);
    return;
  }
  for (const auto& pair : pairs) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      spdlog::error("{}: {} is not a pair of layer names", source, JsonText::Short(pair));
      continue;
    }
    IgnorePair(matrix, pair[0].get<std::string>(), pair[1].get<std::string>(), source);
  }
}

uint32_t ReadGroundLayers(const nlohmann::json& names, const std::string& source) {
  if (!names.is_array()) {
    spdlog::error("{}: \"groundLayers\" should be a list of layer names", source);
    return 0;
  }
  // Each known name sets the bit of its index: layers 3 and 5 give 8 + 32 = 40. An empty list
  // gives 0, no ground at all.
  uint32_t mask = 0;
  for (const auto& name : names) {
    const int index = name.is_string() ? Layers::Index(name.get<std::string>()) : -1;
    if (index < 0) {
      spdlog::error("{}: no layer named {} for \"groundLayers\"", source, JsonText::Short(name));
      continue;
    }
    mask |= 1u << index;
  }
  return mask;
}

glm::vec3 ReadGravity(const nlohmann::json& value, const std::string& source) {
  glm::vec3 gravity;
  std::string error;
  bool read = value.is_array() && value.size() == 3;
  // Stops at the first component that is not a number. Gravity is then replaced as a whole, never
  // mixed from read and default components.
  for (int i = 0; read && i < 3; ++i) read = JsonText::ReadFloat(value[i], gravity[i], error);
  if (read) return gravity;
  spdlog::error("{}: \"gravity\" should be three numbers, not {}", source, JsonText::Short(value));
  return PhysicsSettings{}.gravity;
}

}  // namespace

PhysicsSettings PhysicsSettings::Defaults() {
  PhysicsSettings settings;
  for (const auto& pair : kDefaultIgnoredPairs) IgnorePair(settings.matrix, pair[0], pair[1], "physics defaults");
  settings.groundLayers = ReadGroundLayers(nlohmann::json::array({kDefaultGroundLayer}), "physics defaults");
  return settings;
}

PhysicsSettings PhysicsSettings::FromJson(const nlohmann::json& json, const std::string& source) {
  if (!json.is_object()) {
    spdlog::error("{}: the physics settings should be an object; using the defaults", source);
    return Defaults();
  }
  // Starts from the plain struct, not from Defaults(): a file that leaves out "ignoredPairs" or
  // "groundLayers" does not get the default pairs or the default ground layer.
  PhysicsSettings settings;
  // Must come first, because the pairs and ground layers below look up names that this section may
  // define.
  if (json.contains("layers")) ReadLayers(json["layers"], source);
  if (json.contains("gravity")) settings.gravity = ReadGravity(json["gravity"], source);
  if (json.contains("ignoredPairs")) ReadIgnoredPairs(settings.matrix, json["ignoredPairs"], source);
  if (json.contains("groundLayers")) settings.groundLayers = ReadGroundLayers(json["groundLayers"], source);
  return settings;
}

PhysicsSettings PhysicsSettings::Load(const std::filesystem::path& path) {
  std::string error;
  auto json = JsonText::ParseFile(path, error);
  // The parse result is empty for a missing file and for bad JSON alike; looking at the path only
  // chooses the message, as both end in the defaults.
  if (!json && !std::filesystem::is_regular_file(path)) {
    spdlog::error("Cannot read the physics settings \"{}\"; using the defaults", path.string());
    return Defaults();
  }
  if (!json) {
    spdlog::error("The physics settings \"{}\" are not valid JSON ({}); using the defaults", path.string(), error);
    return Defaults();
  }
  return FromJson(*json, path.string());
}

}  // namespace engine
