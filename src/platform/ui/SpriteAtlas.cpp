/*
 * Loads sprite atlases from JSON files with their images and finds sprites in them by name. An
 * atlas owns its pixels and frames; the library owns the atlases, loads them at the first lookup
 * unless told to start ahead, and searches the newest first. Its generation grows whenever the set
 * of atlases changes, which tells holders of frame pointers to look again. Frames also work out
 * which of their parts hold visible pixels, so that clear areas can be left out.
 */
#include "platform/ui/SpriteAtlas.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "platform/render/Image.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/JsonText.h"

namespace engine::ui {

namespace {

// Side in pixels of the two cells in the built-in image, which is therefore 16 by 8.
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
      // The check is made of 2 by 2 squares: x = 8, y = 0 gives 4 + 0, even, so magenta; x = 10
      // gives 5, so black.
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

// Returns nothing when the text does not parse or names no image. Problems in the sprite list are
// logged, and the sprites that could be read are kept.
std::optional<SpriteAtlas::Description> SpriteAtlas::ReadDescription(const std::string& text,
                                                                     const std::string& label) {
  std::string error;
  auto json = JsonText::Parse(text, error);
  if (!json) {
    spdlog::error("{}: {}", label, error);
    return std::nullopt;
  }
  auto image = json->is_object() ? json->find("image") : json->end();
  if (!json->is_object() || image == json->end() || !image->is_string()) {
    spdlog::error("{}: top: expected an object with an \"image\" file name", label);
    return std::nullopt;
  }
  Description description;
  description.image = image->get<std::string>();
  auto sprites = json->find("sprites");
  // An atlas without a sprite list is valid and has no frames.
  if (sprites == json->end()) return description;
  if (!sprites->is_array()) {
    spdlog::error("{}: \"sprites\": expected an array, found {}", label, sprites->type_name());
    return description;
  }
  for (size_t i = 0; i < sprites->size(); ++i) {
    if (auto rect = ReadRect((*sprites)[i], label + ": sprites[" + std::to_string(i) + "]")) {
      description.sprites.push_back(std::move(*rect));
    }
  }
  return description;
}

std::optional<SpriteAtlas::Rect> SpriteAtlas::ReadRect(const nlohmann::json& sprite, const std::string& place) {
  std::string error;
  Rect rect;
  if (!sprite.is_object() || !sprite.contains("name") || !JsonText::ReadString(sprite["name"], rect.name, error)) {
    spdlog::error("{}: a sprite needs a \"name\" string", place);
    return std::nullopt;
  }
  const std::pair<const char*, int*> numbers[] = {
      {"x", &rect.at.x}, {"y", &rect.at.y}, {"w", &rect.size.x}, {"h", &rect.size.y}};
  for (const auto& [key, out] : numbers) {
    auto value = sprite.find(key);
    // A missing number is no error and leaves the default of Rect.
    if (value == sprite.end()) continue;
    if (!JsonText::ReadInt(*value, *out, error) || *out < 0 || *out > kMaxPixels) {
      // A number that reads well but is out of range may leave error empty, so the message is made
      // here.
      if (error.empty()) error = "expected 0 to " + std::to_string(kMaxPixels) + ", found " + value->dump();
      spdlog::error("{} \"{}\": \"{}\": {}; the sprite is left out", place, rect.name, key, error);
      return std::nullopt;
    }
  }
  return rect;
}

std::unique_ptr<SpriteAtlas> SpriteAtlas::Load(const std::filesystem::path& jsonFile) {
  std::ifstream in(jsonFile, std::ios::binary);
  if (!in) {
    spdlog::error("Cannot read the sprite atlas \"{}\"", jsonFile.string());
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto description = ReadDescription(text.str(), jsonFile.string());
  if (!description) return nullptr;
  Image image;
  std::string error;
  // The image name is relative to the folder of the JSON file.
  const auto imageFile = jsonFile.parent_path() / description->image;
  if (!Image::Load(imageFile, image, error)) {
    spdlog::error("Cannot read the sprite atlas image \"{}\": {}", imageFile.string(), error);
    return nullptr;
  }
  PixelBuffer pixels;
  pixels.width = image.width;
  pixels.height = image.height;
  pixels.channels = 4;
  pixels.pixels = std::move(image.rgba);
  // The file name without its extension becomes the atlas name: icons.json is addressed as
  // "icons/" in lookups.
  auto atlas = std::make_unique<SpriteAtlas>(jsonFile.stem().string(), std::move(pixels));
  for (auto& rect : description->sprites) atlas->Add(std::move(rect.name), rect.at, rect.size);
  return atlas;
}

const SpriteFrame* SpriteAtlas::Find(std::string_view sprite) const {
  auto it = frames_.find(std::string(sprite));
  return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteAtlas::Add(std::string sprite, glm::ivec2 topLeft, glm::ivec2 size) {
  auto frame = std::make_unique<SpriteFrame>();
  // Frames point back to their atlas, so the atlas must stay at the same address while they are in
  // use.
  frame->atlas = this;
  frame->name = sprite;
  frame->topLeft = topLeft;
  frame->size = size;
  // At least 1, so an empty image does not divide by zero. In a 16 by 8 atlas, an 8 by 8 sprite at
  // (8, 0) gets (0.5, 0) to (1, 1).
  const glm::vec2 atlasSize(std::max(1, pixels_.width), std::max(1, pixels_.height));
  frame->uvMin = glm::vec2(topLeft) / atlasSize;
  frame->uvMax = glm::vec2(topLeft + size) / atlasSize;
  // Adding a name again replaces and destroys the earlier frame, so pointers to that one end here.
  frames_[std::move(sprite)] = std::move(frame);
}

const std::vector<FramePart>& SpriteFrame::VisibleParts() const {
  const PixelBuffer& pixels = atlas->pixels();
  // Recomputed after the pixel version changes. Code that edits the pixels must raise the version,
  // or the old parts stay in use.
  if (partsVersion_ != pixels.version) {
    visibleParts_ = FindVisibleParts(pixels, topLeft, size);
    partsVersion_ = pixels.version;
  }
  return visibleParts_;
}

namespace {

// Whether every pixel of the rectangle [from, to) (clamped to the image) has alpha 0.
bool AllClear(const PixelBuffer& pixels, glm::ivec2 from, glm::ivec2 to) {
  // Pixels outside the image count as clear, since the loops skip them.
  from = glm::max(from, glm::ivec2(0));
  to = glm::min(to, glm::ivec2(pixels.width, pixels.height));
  for (int y = from.y; y < to.y; ++y) {
    const uint8_t* row = &pixels.pixels[(static_cast<size_t>(y) * pixels.width) * 4];
    for (int x = from.x; x < to.x; ++x) {
      if (row[x * 4 + 3] != 0) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<FramePart> FindVisibleParts(const PixelBuffer& pixels, glm::ivec2 topLeft, glm::ivec2 size) {
  const FramePart whole;
  const size_t needed = static_cast<size_t>(std::max(pixels.width, 0)) * std::max(pixels.height, 0) * 4;
  // Without a complete RGBA image there is no alpha to test, and a short buffer would be read past
  // its end. The default part stands for the whole sprite.
  if (pixels.channels != 4 || size.x <= 0 || size.y <= 0 || pixels.pixels.size() < needed) return {whole};
  const glm::ivec2 cells = glm::clamp(size / kPartCell, glm::ivec2(1), glm::ivec2(kMaxPartCells));
  // Where cell boundary i lies along an axis, in pixels from the sprite's top-left.
  auto edge = [&](int axis, int i) { return size[axis] * i / cells[axis]; };
  std::vector<bool> clear(static_cast<size_t>(cells.x) * cells.y);
  bool anyClear = false, allClear = true;
  for (int j = 0; j < cells.y; ++j) {
    for (int i = 0; i < cells.x; ++i) {
      // Grown by one pixel on all sides, because linear filtering can blend a visible neighbour
      // into the edge of a clear cell.
      const glm::ivec2 from = topLeft + glm::ivec2(edge(0, i), edge(1, j)) - 1;
      const glm::ivec2 to = topLeft + glm::ivec2(edge(0, i + 1), edge(1, j + 1)) + 1;
      const bool isClear = AllClear(pixels, from, to);
      clear[static_cast<size_t>(j) * cells.x + i] = isClear;
      anyClear = anyClear || isClear;
      allClear = allClear && isClear;
    }
  }
  if (!anyClear) return {whole};
  // An empty list means that nothing of the sprite is visible, unlike the single whole part above.
  if (allClear) return {};
  // Rows of cells alike are taken together; in each such band, every run of cells that are not
  // clear is one part.
  auto sameRow = [&](int a, int b) {
    return std::equal(clear.begin() + a * cells.x, clear.begin() + (a + 1) * cells.x, clear.begin() + b * cells.x);
  };
  std::vector<FramePart> parts;
  const glm::vec2 share(1.0f / static_cast<float>(size.x), 1.0f / static_cast<float>(size.y));
  // With 3 by 3 cells and only the middle one clear, the three rows differ from their neighbours
  // and give 1, 2 and 1 parts.
  for (int top = 0; top < cells.y;) {
    int bottom = top + 1;
    while (bottom < cells.y && sameRow(top, bottom)) ++bottom;
    for (int i = 0; i < cells.x;) {
      if (clear[static_cast<size_t>(top) * cells.x + i]) {
        ++i;
        continue;
      }
      int end = i + 1;
      while (end < cells.x && !clear[static_cast<size_t>(top) * cells.x + end]) ++end;
      // Parts are stored as fractions of the sprite's size, from its top-left.
      parts.push_back({glm::vec2(edge(0, i), edge(1, top)) * share, glm::vec2(edge(0, end), edge(1, bottom)) * share});
      i = end;
    }
    top = bottom;
  }
  return parts;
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
  // Find returns a const pointer, but Add created the frame as non-const, so writing through it is
  // allowed.
  auto* standIn = const_cast<SpriteFrame*>(standIn_);
  standIn->standIn = true;
  // Half a pixel in from the white cell beside it, so filtering never pulls white in.
  standIn->uvMin.x += 0.5f / (kBuiltInCell * 2);
}

std::vector<std::filesystem::path> SpriteLibrary::AssetAtlasFiles() {
  std::vector<std::filesystem::path> files;
  const auto folder = AssetPaths::Resolve("sprites");
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Directory order is unspecified. Sorting fixes which atlas wins when two hold the same sprite
  // name.
  std::sort(files.begin(), files.end());
  return files;
}

void SpriteLibrary::LoadAssetAtlases() {
  loaded_ = true;
  // With nothing started ahead, the files are read here, one after another.
  if (ahead_.empty()) {
    for (const auto& file : AssetAtlasFiles()) {
      if (auto atlas = SpriteAtlas::Load(file)) atlases_.push_back(std::move(atlas));
    }
  }
  for (auto& pending : ahead_) {
    // Waits for the reader. Results are taken in file order, not in the order they finish, so the
    // lookup order matches a direct load. A failed atlas comes back null and is skipped.
    if (auto atlas = pending.get()) atlases_.push_back(std::move(atlas));
  }
  ahead_.clear();
  ++generation_;
}

void SpriteLibrary::LoadAssetAtlasesAhead() {
  // Does nothing once the atlases are loaded or already being read, so no file is queued twice.
  if (loaded_ || !ahead_.empty()) return;
  for (const auto& file : AssetAtlasFiles()) {
    ahead_.push_back(std::async(std::launch::async, [file] { return SpriteAtlas::Load(file); }));
  }
}

void SpriteLibrary::AddAtlas(std::unique_ptr<SpriteAtlas> atlas) {
  // The asset atlases must go in first: loaded later, they would land behind this one and win over
  // it in lookups.
  if (!loaded_) LoadAssetAtlases();
  atlases_.push_back(std::move(atlas));
  ++generation_;
}

// Drops the atlases given to AddAtlas as well as those from files, and with them their frames. The
// next lookup loads the folder again; the built-in atlas stays.
void SpriteLibrary::Reload() {
  ahead_.clear();  // waits for atlases still being read: the folder may have changed
  atlases_.clear();
  reportedMissing_.clear();
  loaded_ = false;
  ++generation_;
}

const SpriteFrame* SpriteLibrary::TryFind(std::string_view sprite) {
  if (!loaded_) LoadAssetAtlases();
  std::string_view atlasName;
  // Splits at the first slash: "icons/star" looks for "star" in the atlas "icons" alone, while a
  // plain "star" is looked for in all of them.
  if (auto slash = sprite.find('/'); slash != std::string_view::npos) {
    atlasName = sprite.substr(0, slash);
    sprite = sprite.substr(slash + 1);
  }
  // Goes backwards so that the atlas added last wins.
  for (auto it = atlases_.rbegin(); it != atlases_.rend(); ++it) {
    if (!atlasName.empty() && (*it)->name() != atlasName) continue;
    if (const SpriteFrame* frame = (*it)->Find(sprite)) return frame;
  }
  // The built-in atlas comes last, so a loaded atlas can replace its sprites by using the same
  // names.
  if (atlasName.empty() || atlasName == builtIn_->name()) return builtIn_->Find(sprite);
  return nullptr;
}

const SpriteFrame* SpriteLibrary::Find(std::string_view sprite) {
  if (const SpriteFrame* frame = TryFind(sprite)) return frame;
  // Logs a missing name once until the next reload, as a lookup may be repeated many times.
  if (std::find(reportedMissing_.begin(), reportedMissing_.end(), sprite) == reportedMissing_.end()) {
    reportedMissing_.emplace_back(sprite);
    spdlog::error("Sprite \"{}\" is not in any sprite atlas", sprite);
  }
  return standIn_;
}

}  // namespace engine::ui
