/*
 * Reads pictures into RGBA pixels, writes them out as PNG and gives bounds-aware access to single
 * pixels. Load checks a file's size on disk, reads it whole and hands the bytes to Decode, which
 * reads the header, refuses implausible dimensions and only then lets stb decode. The checks run
 * from cheapest to dearest, and the output image is touched only after the last has passed, so a
 * failed call leaves the caller's picture as it was.
 */
#include "platform/render/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace engine {

namespace {

struct FreePixels {
  void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

Image::Image(int w, int h, glm::u8vec4 fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
  // Widening to size_t before multiplying keeps the byte count out of int arithmetic. Negative
  // sizes have become 0 by now, giving an empty buffer.
  rgba.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = fill.x;
    rgba[i + 1] = fill.y;
    rgba[i + 2] = fill.z;
    rgba[i + 3] = fill.w;
  }
}

// Coordinates outside the picture read the nearest edge pixel, so x = -3 gives column 0; Set
// ignores such coordinates instead.
glm::u8vec4 Image::At(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, glm::u8vec4 colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  p[0] = colour.x;
  p[1] = colour.y;
  p[2] = colour.z;
  p[3] = colour.w;
}

bool Image::Load(const std::filesystem::path& file, Image& out, std::string& error) {
  std::error_code code;
  uintmax_t size = std::filesystem::file_size(file, code);
  if (code) {
    error = "file not found";
    return false;
  }
  if (size > kMaxFileBytes) {
    error = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "file not found";
    return false;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Decode(bytes.data(), bytes.size(), out, error);
}

bool Image::Decode(const uint8_t* bytes, size_t size, Image& out, std::string& error) {
  if (size > kMaxFileBytes) {
    error = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // The limit above makes this cast lossless: 128 MiB is 134,217,728, well within an int.
  int length = static_cast<int>(size);
  if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) {
    const char* reason = stbi_failure_reason();
    error = reason ? reason : "unreadable image";
    return false;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    error = "its header claims " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
            std::to_string(kMaxSide) + " a side)";
    return false;
  }
  // No image format packs pixels much tighter than a thousand to one (deflate's best), so a
  // small file claiming a large picture is damaged; decoding it would only spend time.
  constexpr double kMostPixelBytesPerFileByte = 4096;
  // Worked in doubles, so the product cannot overflow. The spare 1 MiB lets small flat pictures
  // through: a 100-byte file may claim 603 x 603 pixels but not 604 x 604.
  if (static_cast<double>(w) * h * 4 > kMostPixelBytesPerFileByte * static_cast<double>(size) + (1 << 20)) {
    error = "its header claims " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than a file of " +
            std::to_string(size) + " bytes can hold";
    return false;
  }
  // The final 4 makes stb expand to RGBA whatever the file holds; channels still receives the
  // file's own count.
  std::unique_ptr<unsigned char, FreePixels> pixels(stbi_load_from_memory(bytes, length, &w, &h, &channels, 4));
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    error = reason ? reason : "unreadable image";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * h * 4);
  return true;
}

bool Image::SavePng(const std::filesystem::path& file) const {
  if (empty()) return false;
  // A failure to make the folder shows up as a failed write below.
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  return stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine
