#include "platform/render/Texture.h"

#include <nlohmann/json.hpp>

#include <spdlog/spdlog.h>

#include <unordered_map>

#include "platform/resources/AssetPaths.h"

namespace engine {

namespace {

std::unordered_map<std::string, std::shared_ptr<Texture>>& LoadedTextures() {
  static std::unordered_map<std::string, std::shared_ptr<Texture>> cache;
  return cache;
}

// Names may carry the folder or the extension; all of these name one file.
std::string CanonicalTextureName(std::string_view name) {
  std::string out(name);
  for (std::string_view prefix : {"textures/", "Textures/"}) {
    if (out.rfind(prefix, 0) == 0) out.erase(0, prefix.size());
  }
  // The length test keeps size() - 4 from wrapping below zero and leaves a bare ".png" alone.
  // "textures/road/asphalt.png" ends up as "road/asphalt".
  if (out.size() > 4 && out.compare(out.size() - 4, 4, ".png") == 0) out.erase(out.size() - 4);
  return out;
}

Image CheckImage() {
  constexpr int kSize = 64, kCell = 8;
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Squares are 8 pixels wide, 8 to a side: (0, 0) sums to 0 and is magenta, (8, 0) sums to 1
      // and is black, (8, 8) sums to 2 and is magenta again.
      bool magenta = ((x / kCell) + (y / kCell)) % 2 == 0;
      image.Set(x, y, magenta ? glm::u8vec4(255, 0, 255, 255) : glm::u8vec4(0, 0, 0, 255));
    }
  }
  return image;
}

}  // namespace

Texture::Texture(std::string name, Image image) : name_(std::move(name)), image_(std::move(image)) {}

Texture::~Texture() { gpu::ReleaseTexture(gpu_); }

void Texture::SetImage(Image image) {
  image_ = std::move(image);
  ++version_;
}

std::shared_ptr<Texture> Texture::Load(std::string_view name) { return LoadCached(name, false); }

std::shared_ptr<Texture> Texture::TryLoad(std::string_view name) {
  auto texture = LoadCached(name, true);
  return texture && !texture->isStandIn() ? texture : nullptr;
}

std::shared_ptr<Texture> Texture::LoadCached(std::string_view requested, bool quiet) {
  std::string name = CanonicalTextureName(requested);
  auto& cache = LoadedTextures();
  if (auto it = cache.find(name); it != cache.end()) return it->second;

  Image image;
  std::string error;
  if (name.empty()) {
    error = "no name given";
  } else {
    Image::Load(AssetPaths::Resolve("textures/" + name + ".png"), image, error);
  }
  if (!error.empty()) {
    if (!quiet) spdlog::error("Texture \"{}\" cannot be loaded ({}); drawing the stand-in", name, error);
    // Remember the failure so the same name is reported once.
    cache[name] = StandIn();
    return StandIn();
  }
  auto texture = std::make_shared<Texture>(name, std::move(image));
  // The map shares ownership, so the texture stays alive until ClearCache even when nothing else
  // holds it.
  cache[name] = texture;
  return texture;
}

std::shared_ptr<Texture> Texture::FromImage(std::string name, Image image) {
  return std::make_shared<Texture>(std::move(name), std::move(image));
}

const std::shared_ptr<Texture>& Texture::White() {
  static const std::shared_ptr<Texture> white =
      std::make_shared<Texture>("White", Image(4, 4, glm::u8vec4(255, 255, 255, 255)));
  return white;
}

const std::shared_ptr<Texture>& Texture::StandIn() {
  static const std::shared_ptr<Texture> standIn = [] {
    auto texture = std::make_shared<Texture>("Missing", CheckImage());
    texture->standIn_ = true;
    texture->filter = TextureFilter::Nearest;
    return texture;
  }();
  return standIn;
}

// Textures still held elsewhere live on, but the next Load of their name makes a new object with
// another address.
void Texture::ClearCache() { LoadedTextures().clear(); }

void FieldTraits<std::shared_ptr<Texture>>::FromJson(std::shared_ptr<Texture>& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_string()) detail::ThrowType("a texture name", j);
  v = Texture::Load(j.get<std::string>());
}

void FieldTraits<std::shared_ptr<Texture>>::Write(const std::shared_ptr<Texture>& v, Json& out) {
  // An empty pointer becomes null, which FromJson turns back into an empty pointer.
  out = v ? Json(v->name()) : Json(nullptr);
}

}  // namespace engine
