/*
 * Holds one process-wide table of 32 layer names and turns names into indices and bit masks.
 * Searches run upward from slot 0, so the lowest slot wins when two layers share a name.
 */
#include "platform/core/Layers.h"

namespace engine {

namespace {
std::array<std::string, Layers::kCount> DefaultLayers() {
  std::array<std::string, Layers::kCount> t;
  t[0] = "Default";
  t[8] = "IgnoreCollision";
  t[9] = "Track";
  t[10] = "Vehicle";
  t[11] = "Minimap";  // drawn by map views only
  return t;
}
}  // namespace

std::array<std::string, Layers::kCount>& Layers::Table() {
  static std::array<std::string, kCount> table = DefaultLayers();
  return table;
}

void Layers::ResetToDefaults() { Table() = DefaultLayers(); }

std::string Layers::Name(int layer) { return layer >= 0 && layer < kCount ? Table()[layer] : std::string(); }

int Layers::Index(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them,
  // slot 1 in the default table.
  if (name.empty()) return -1;
  const auto& t = Table();
  for (int i = 0; i < kCount; ++i) {
    if (t[i] == name) return i;
  }
  return -1;
}

void Layers::Define(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) Table()[layer] = std::move(name);
}

uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (auto name : names) {
    int index = Index(name);
    // Unknown names add no bit. With the defaults, "Track" and "Vehicle" give 0x200 | 0x400 =
    // 0x600.
    if (index >= 0) mask |= 1u << index;
  }
  return mask;
}

}  // namespace engine
