// Pictures: textures, terrain maps and sprite atlas images.
#include "platform/render/Image.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Image image;
  std::string error;
  engine::Image::Decode(data, size, image, error);
  return 0;
}
