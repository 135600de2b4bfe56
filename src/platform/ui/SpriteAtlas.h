#pragma once
#include <filesystem>
#include <future>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/PixelBuffer.h"

namespace engine::ui {

class SpriteAtlas;

// A rectangle of a sprite frame in shares of its size (0..1), from its top-left corner.
struct FramePart {
  glm::vec2 min{0.0f};
  glm::vec2 max{1.0f};
  bool operator==(const FramePart&) const = default;
};

// A named picture inside an atlas.
struct SpriteFrame {
  const SpriteAtlas* atlas = nullptr;
  std::string name;
  glm::ivec2 topLeft{0};  // pixels in the atlas
  glm::ivec2 size{0};     // pixels
  glm::vec2 uvMin{0.0f};  // top-left
  glm::vec2 uvMax{0.0f};  // bottom-right
  bool standIn = false;   // drawn in place of a sprite that does not exist

  // The parts of the frame with anything to show, in place of the whole frame: the clear
  // middle of a frame or the corners of a round button are left out, as every pixel of a
  // quad costs shading and blending even where it adds nothing. The whole frame as one part
  // when nothing is clear, none when all is. Worked out from the atlas's pixels when first
  // asked and again after they change.
  const std::vector<FramePart>& VisibleParts() const;

 private:
  mutable std::vector<FramePart> visibleParts_;
  mutable uint64_t partsVersion_ = 0;  // the pixels' version the parts were worked out for
};

// The parts of a sprite of `size` pixels at `topLeft` in `pixels` that are not wholly clear:
// the sprite is cut into cells of about kPartCell pixels (at most kMaxPartCells a side), a
// cell is clear when it and the pixels around it (which a filtered lookup at its edge reads)
// all have alpha 0, and the cells that are not clear are joined into rectangles.
inline constexpr int kPartCell = 8;
inline constexpr int kMaxPartCells = 16;
std::vector<FramePart> FindVisibleParts(const PixelBuffer& pixels, glm::ivec2 topLeft, glm::ivec2 size);

// One atlas: a PNG and a JSON list of named rectangles in it,
// {"image": "ui.png", "sprites": [{"name": "btn_start", "x": 0, "y": 0, "w": 64, "h": 32}]}
// (pixel rectangles from the image's top-left corner).
class SpriteAtlas {
 public:
  // Null with an error line when the description or the image cannot be read.
  static std::unique_ptr<SpriteAtlas> Load(const std::filesystem::path& jsonFile);

  // What the JSON file says, read with every type checked: a bad file gives an error
  // line naming `label` and nullopt; a bad sprite gives a line naming its place and is left out.
  struct Rect {
    std::string name;
    glm::ivec2 at{0};
    glm::ivec2 size{0};
  };
  struct Description {
    std::string image;
    std::vector<Rect> sprites;
  };
  static constexpr int kMaxPixels = 1 << 16;
  static std::optional<Description> ReadDescription(const std::string& text, const std::string& label);
  // An atlas made in code.
  SpriteAtlas(std::string name, PixelBuffer pixels);

  const std::string& name() const { return name_; }
  const PixelBuffer& pixels() const { return pixels_; }
  PixelBuffer& pixels() { return pixels_; }
  const SpriteFrame* Find(std::string_view sprite) const;
  void Add(std::string sprite, glm::ivec2 topLeft, glm::ivec2 size);
  size_t spriteCount() const { return frames_.size(); }

 private:
  static std::optional<Rect> ReadRect(const nlohmann::json& sprite, const std::string& place);

  std::string name_;
  PixelBuffer pixels_;
  std::unordered_map<std::string, std::unique_ptr<SpriteFrame>> frames_;
};

// Every atlas under assets/sprites, searched by sprite name. A name may carry its
// atlas ("ui/btn_start"). A missing sprite logs one error line per name and draws as a
// magenta check.
class SpriteLibrary {
 public:
  static SpriteLibrary& Get();

  // Never null: the stand-in when the sprite does not exist.
  const SpriteFrame* Find(std::string_view sprite);
  // Null when the sprite does not exist (no log line).
  const SpriteFrame* TryFind(std::string_view sprite);
  // A plain white frame for solid shapes.
  const SpriteFrame* White() const { return white_; }
  const SpriteFrame* StandIn() const { return standIn_; }
  // Adds an atlas (tests and generated atlases); it is searched before earlier ones.
  void AddAtlas(std::unique_ptr<SpriteAtlas> atlas);
  // Forgets the loaded atlases so they are read again from the (maybe new) asset folder.
  void Reload();
  // Starts reading the asset folder's atlases on worker threads, so that their images are
  // decoded by the time the first sprite is looked up (start-up asks for this before it opens
  // its window).
  void LoadAssetAtlasesAhead();
  // Grows whenever atlases change, so widgets look their sprites up again.
  uint64_t generation() const { return generation_; }

 private:
  SpriteLibrary();
  void LoadAssetAtlases();
  static std::vector<std::filesystem::path> AssetAtlasFiles();

  std::unique_ptr<SpriteAtlas> builtIn_;
  const SpriteFrame* white_ = nullptr;
  const SpriteFrame* standIn_ = nullptr;
  std::vector<std::unique_ptr<SpriteAtlas>> atlases_;
  std::vector<std::future<std::unique_ptr<SpriteAtlas>>> ahead_;  // in file order
  std::vector<std::string> reportedMissing_;
  bool loaded_ = false;
  uint64_t generation_ = 1;
};

}  // namespace engine::ui
