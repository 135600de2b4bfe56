#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Fields.h"
#include "platform/render/GpuHandle.h"
#include "platform/render/Image.h"

namespace engine {

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Linear, Nearest };

// An image for drawing. Textures are shared: the same name gives the same texture,
// so code can compare textures by pointer (the wheels tell surfaces apart that way).
class Texture {
 public:
  // A texture from assets/textures by name: "vexl-t1", "road/asphalt" or "road/asphalt.png".
  // A missing or unreadable file logs one error line and gives the stand-in: a
  // magenta and black check that stands out on screen (isStandIn() is true).
  static std::shared_ptr<Texture> Load(std::string_view name);
  // The same, but quiet: null when the texture is missing or unreadable.
  static std::shared_ptr<Texture> TryLoad(std::string_view name);
  // A texture made in code (font atlases, generated maps). Not cached by name.
  static std::shared_ptr<Texture> FromImage(std::string name, Image image);
  static const std::shared_ptr<Texture>& White();
  static const std::shared_ptr<Texture>& StandIn();
  // Forgets cached textures (tests switch asset folders).
  static void ClearCache();

  explicit Texture(std::string name, Image image);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& name() const { return name_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Image& image() const { return image_; }
  bool isStandIn() const { return standIn_; }

  // Replaces the pixels; the next frame uploads them.
  void SetImage(Image image);
  uint64_t version() const { return version_; }

  TextureWrap wrap = TextureWrap::Repeat;
  TextureFilter filter = TextureFilter::Linear;
  bool mipmaps = true;

  gpu::Handle& gpuHandle() const { return gpu_; }

 private:
  static std::shared_ptr<Texture> LoadCached(std::string_view name, bool quiet);

  std::string name_;
  Image image_;
  bool standIn_ = false;
  uint64_t version_ = 1;
  mutable gpu::Handle gpu_;
};

using TexturePtr = std::shared_ptr<Texture>;

// Texture fields in scene and material files are written as the texture's name.
template <>
struct FieldTraits<std::shared_ptr<Texture>> {
  static constexpr const char* name = "texture";
  static void FromJson(std::shared_ptr<Texture>& v, const Json& j, LoadContext&);
  static void Write(const std::shared_ptr<Texture>& v, Json& out);
};

}  // namespace engine
