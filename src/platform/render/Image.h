#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Eight-bit RGBA pixels in memory, rows from the top down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Image() = default;
  Image(int w, int h, glm::u8vec4 fill = {0, 0, 0, 255});

  bool empty() const { return width <= 0 || height <= 0; }
  glm::u8vec4 At(int x, int y) const;
  void Set(int x, int y, glm::u8vec4 colour);

  // Images wider or taller than this, or files larger than kMaxFileBytes, are refused
  // from their header, before any pixel is decoded.
  static constexpr int kMaxSide = 8192;
  static constexpr uintmax_t kMaxFileBytes = 128u << 20;

  // A PNG (or any format stb reads) as RGBA; false with `error` filled when it cannot be read.
  static bool Load(const std::filesystem::path& file, Image& out, std::string& error);
  // The same from a file's bytes in memory.
  static bool Decode(const uint8_t* bytes, size_t size, Image& out, std::string& error);
  bool SavePng(const std::filesystem::path& file) const;
};

}  // namespace engine
