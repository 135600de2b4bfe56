#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The project's named layers (0..31). Physics reads its collision matrix by these names.
class Layers {
 public:
  static constexpr int kCount = 32;
  static std::string Name(int layer);
  // -1 when no layer has that name.
  static int Index(std::string_view name);
  static void Define(int layer, std::string name);
  static uint32_t Mask(std::initializer_list<std::string_view> names);
  static void ResetToDefaults();

 private:
  static std::array<std::string, kCount>& Table();
};

}  // namespace engine
