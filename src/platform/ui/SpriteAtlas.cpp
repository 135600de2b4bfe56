#include "platform/ui/SpriteAtlas.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "platform/render/Image.h"
#include "platform/resources/AssetPaths.h"

namespace engine::ui {

namespace {

constexpr int kBuiltInCell = 8;

// A white square beside a magenta and black check, for solid shapes and stand-ins.
PixelBuffer BuiltInPixels() {
  PixelBuffer p;
  p.width = kBuiltInCell * 2;
  p.height = kBuiltInCell;
  p.channels = 4;
  p.pixels.resize(static_cast<size_t>(p.width) * p.height * 4);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      uint8_t* px = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
      bool white = x < kBuiltInCell;
      bool magenta = !white && ((x / 2 + y / 2) % 2 == 0);
      px[0] = white || magenta ? 255 : 0;
      px[1] = white ? 255 : 0;
      px[2] = white || magenta ? 255 : 0;
      px[3] = 255;
    }
  }
  return p;
}

}  // namespace

SpriteAtlas::SpriteAtlas(std::string name, PixelBuffer pixels) : name_(std::move(name)), pixels_(std::move(pixels)) {}

std::unique_ptr<SpriteAtlas> SpriteAtlas::Load(const std::filesystem::path& jsonFile) {
  std::ifstream in(jsonFile);
  if (!in) {
    spdlog::error("Cannot read the sprite atlas \"{}\"", jsonFile.string());
    return nullptr;
  }
  nlohmann::json description = nlohmann::json::parse(in, nullptr, false);
  if (description.is_discarded() || !description.is_object() || !description.value("image", nlohmann::json()).is_string()) {
    spdlog::error("The sprite atlas \"{}\" is not a valid atlas description", jsonFile.string());
    return nullptr;
  }
  Image image;
  std::string error;
  const auto imageFile = jsonFile.parent_path() / description["image"].get<std::string>();
  if (!Image::Load(imageFile, image, error)) {
    spdlog::error("Cannot read the sprite atlas image \"{}\": {}", imageFile.string(), error);
    return nullptr;
  }
  PixelBuffer pixels;
  pixels.width = image.width;
  pixels.height = image.height;
  pixels.channels = 4;
  pixels.pixels = std::move(image.rgba);
  auto atlas = std::make_unique<SpriteAtlas>(jsonFile.stem().string(), std::move(pixels));
  const auto& sprites = description.value("sprites", nlohmann::json::array());
  for (const auto& sprite : sprites) {
    if (!sprite.is_object() || !sprite.value("name", nlohmann::json()).is_string()) {
      spdlog::error("The sprite atlas \"{}\" has a sprite without a name", jsonFile.string());
      continue;
    }
    glm::ivec2 at{sprite.value("x", 0), sprite.value("y", 0)};
    glm::ivec2 size{sprite.value("w", 0), sprite.value("h", 0)};
    atlas->Add(sprite["name"].get<std::string>(), at, size);
  }
  return atlas;
}

const SpriteFrame* SpriteAtlas::Find(std::string_view sprite) const {
  auto it = frames_.find(std::string(sprite));
  return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteAtlas::Add(std::string sprite, glm::ivec2 topLeft, glm::ivec2 size) {
  auto frame = std::make_unique<SpriteFrame>();
  frame->atlas = this;
  frame->name = sprite;
  frame->size = size;
  const glm::vec2 atlasSize(std::max(1, pixels_.width), std::max(1, pixels_.height));
  frame->uvMin = glm::vec2(topLeft) / atlasSize;
  frame->uvMax = glm::vec2(topLeft + size) / atlasSize;
  frames_[std::move(sprite)] = std::move(frame);
}

SpriteLibrary& SpriteLibrary::Get() {
  static SpriteLibrary library;
  return library;
}

SpriteLibrary::SpriteLibrary() {
  builtIn_ = std::make_unique<SpriteAtlas>("builtin", BuiltInPixels());
  // Sample well inside the cells so filtering never mixes the two.
  builtIn_->Add("white", {2, 2}, {4, 4});
  builtIn_->Add("missing", {kBuiltInCell, 0}, {kBuiltInCell, kBuiltInCell});
  white_ = builtIn_->Find("white");
  standIn_ = builtIn_->Find("missing");
  auto* standIn = const_cast<SpriteFrame*>(standIn_);
  standIn->standIn = true;
  // Half a pixel in from the white cell beside it, so filtering never pulls white in.
  standIn->uvMin.x += 0.5f / (kBuiltInCell * 2);
}

void SpriteLibrary::LoadAssetAtlases() {
  loaded_ = true;
  const auto folder = AssetPaths::Resolve("sprites");
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    if (auto atlas = SpriteAtlas::Load(file)) atlases_.push_back(std::move(atlas));
  }
  ++generation_;
}

void SpriteLibrary::AddAtlas(std::unique_ptr<SpriteAtlas> atlas) {
  if (!loaded_) LoadAssetAtlases();
  atlases_.push_back(std::move(atlas));
  ++generation_;
}

void SpriteLibrary::Reload() {
  atlases_.clear();
  reportedMissing_.clear();
  loaded_ = false;
  ++generation_;
}

const SpriteFrame* SpriteLibrary::TryFind(std::string_view sprite) {
  if (!loaded_) LoadAssetAtlases();
  std::string_view atlasName;
  if (auto slash = sprite.find('/'); slash != std::string_view::npos) {
    atlasName = sprite.substr(0, slash);
    sprite = sprite.substr(slash + 1);
  }
  for (auto it = atlases_.rbegin(); it != atlases_.rend(); ++it) {
    if (!atlasName.empty() && (*it)->name() != atlasName) continue;
    if (const SpriteFrame* frame = (*it)->Find(sprite)) return frame;
  }
  if (atlasName.empty() || atlasName == builtIn_->name()) return builtIn_->Find(sprite);
  return nullptr;
}

const SpriteFrame* SpriteLibrary::Find(std::string_view sprite) {
  if (const SpriteFrame* frame = TryFind(sprite)) return frame;
  if (std::find(reportedMissing_.begin(), reportedMissing_.end(), sprite) == reportedMissing_.end()) {
    reportedMissing_.emplace_back(sprite);
    spdlog::error("Sprite \"{}\" is not in any sprite atlas", sprite);
  }
  return standIn_;
}

}  // namespace engine::ui
