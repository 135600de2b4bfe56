#include "platform/ui/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <spdlog/spdlog.h>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/resources/AssetPaths.h"

namespace engine::ui {

namespace {
int nextFaceId = 1;
}

std::unique_ptr<FontFace> FontFace::Load(const std::filesystem::path& path, std::string name) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    spdlog::error("Cannot read the font file \"{}\"", path.string());
    return nullptr;
  }
  std::unique_ptr<FontFace> face(new FontFace());
  face->data_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // The font info keeps a pointer into data_, so the bytes must stay unchanged and in place as
  // long as the face lives.
  face->info_ = std::make_unique<stbtt_fontinfo>();
  int offset = stbtt_GetFontOffsetForIndex(face->data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(face->info_.get(), face->data_.data(), offset)) {
    spdlog::error("The font file \"{}\" is not a TrueType font", path.string());
    return nullptr;
  }
  stbtt_GetFontVMetrics(face->info_.get(), &face->ascent_, &face->descent_, &face->lineGap_);
  face->name_ = std::move(name);
  // Taken only after parsing succeeds, so a failed load uses up no id.
  face->id_ = nextFaceId++;
  return face;
}

// Defined here because stbtt_fontinfo is an incomplete type in the header, and unique_ptr needs
// the full type to delete it.
FontFace::~FontFace() = default;

int FontFace::GlyphIndex(char32_t codePoint) const {
  return stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codePoint));
}

float FontFace::ScaleForPixelHeight(float pixels) const { return stbtt_ScaleForPixelHeight(info_.get(), pixels); }

int FontFace::AdvanceWidth(int glyph) const {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(info_.get(), glyph, &advance, &bearing);
  return advance;
}

void FontFace::BitmapBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const {
  stbtt_GetGlyphBitmapBox(info_.get(), glyph, scale, scale, &x0, &y0, &x1, &y1);
}

void FontFace::Rasterize(int glyph, float scale, unsigned char* out, int width, int height, int stride) const {
  stbtt_MakeGlyphBitmap(info_.get(), out, width, height, stride, scale, scale, glyph);
}

const FontFace& Font::FaceFor(char32_t codePoint, int& glyph) const {
  for (const FontFace* face : faces_) {
    glyph = face->GlyphIndex(codePoint);
    if (glyph != 0) return *face;
  }
  while (!standIns_.empty()) {
    const FontFace* face = FontLibrary::Get().LoadFace(standIns_.front());
    standIns_.erase(standIns_.begin());
    if (!face || std::find(faces_.begin(), faces_.end(), face) != faces_.end()) continue;
    // Joins the faces even if it lacks this character, so later lookups search it in the first
    // loop.
    faces_.push_back(face);
    glyph = face->GlyphIndex(codePoint);
    if (glyph != 0) return *face;
  }
  glyph = 0;
  return primary();
}

FontLibrary& FontLibrary::Get() {
  static FontLibrary library;
  return library;
}

std::filesystem::path FontLibrary::Locate(std::string_view name) const {
  const std::string file = std::string(name) + ".ttf";
  // The game's own fonts come first and win over system fonts of the same name.
  const std::filesystem::path candidates[] = {
      AssetPaths::Resolve("fonts/" + file),
      std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file,
      std::filesystem::path("/usr/share/fonts/truetype/vlgothic") / file,
  };
  for (const auto& path : candidates) {
    // The error_code overload reports an unreadable path as false instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return {};
}

const FontFace* FontLibrary::LoadFace(std::string_view name) {
  for (const auto& face : faces_) {
    if (face->name() == name) return face.get();
  }
  for (const auto& missing : missingFaces_) {
    if (missing == name) return nullptr;
  }
  std::unique_ptr<FontFace> face;
  if (auto path = Locate(name); !path.empty()) face = FontFace::Load(path, std::string(name));
  if (!face) {
    // Remembers the failure, so later requests neither search the disk nor log the error again.
    missingFaces_.emplace_back(name);
    return nullptr;
  }
  faces_.push_back(std::move(face));
  return faces_.back().get();
}

const Font* FontLibrary::Find(std::string_view name) {
  if (name.empty()) name = kDefaultFont;
  for (const auto& [known, font] : byName_) {
    if (known == name) return font;
  }
  const FontFace* primary = LoadFace(name);
  const Font* result = nullptr;
  if (!primary) {
    // Stops here for the default font, as falling back to itself would recurse without end.
    if (name == kDefaultFont) {
      spdlog::error("The default font \"{}\" is missing; texts are not drawn", kDefaultFont);
    } else {
      spdlog::error("Font \"{}\" not found; using \"{}\"", name, kDefaultFont);
      result = Find(kDefaultFont);
    }
  } else {
    std::vector<std::string> standIns;
    for (const char* standIn : {kJapaneseFont, kDefaultFont}) {
      if (standIn != name) standIns.emplace_back(standIn);
    }
    // Ids count up from 1 and stay unique while fonts_ only grows; the glyph atlas builds its keys
    // from them.
    fonts_.push_back(
        std::make_unique<Font>(std::string(name), *primary, std::move(standIns), static_cast<int>(fonts_.size()) + 1));
    result = fonts_.back().get();
  }
  // Stored under the requested name even when the result is the default font or null, so each
  // unknown name logs one error.
  byName_.emplace_back(std::string(name), result);
  return result;
}

}  // namespace engine::ui
