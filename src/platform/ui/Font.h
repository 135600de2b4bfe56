#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stbtt_fontinfo;

namespace engine::ui {

// One TrueType face loaded from a file.
class FontFace {
 public:
  // Null (with an error line) when the file cannot be read or parsed.
  static std::unique_ptr<FontFace> Load(const std::filesystem::path& path, std::string name);
  ~FontFace();

  const std::string& name() const { return name_; }
  int id() const { return id_; }
  // 0 when the face has no glyph for the code point.
  int GlyphIndex(char32_t codePoint) const;
  float ScaleForPixelHeight(float pixels) const;
  // Unscaled vertical metrics.
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  int lineGap() const { return lineGap_; }
  int AdvanceWidth(int glyph) const;
  // Bitmap box of a glyph at a scale: offsets from the pen on the baseline, y downwards.
  void BitmapBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const;
  // Renders a glyph's coverage into a buffer with the given row stride.
  void Rasterize(int glyph, float scale, unsigned char* out, int width, int height, int stride) const;

 private:
  FontFace() = default;
  std::string name_;
  int id_ = 0;
  std::vector<unsigned char> data_;
  std::unique_ptr<stbtt_fontinfo> info_;
  int ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

// A font as texts name it: a primary face and the faces that stand in, glyph by glyph,
// for what the primary lacks (Japanese glyphs come from the Japanese face). A stand-in face
// is read from its file only when a text first needs a glyph the faces before it lack.
class Font {
 public:
  Font(std::string name, const FontFace& primary, std::vector<std::string> standIns, int id)
      : name_(std::move(name)), faces_{&primary}, standIns_(std::move(standIns)), id_(id) {}
  const std::string& name() const { return name_; }
  int id() const { return id_; }
  const FontFace& primary() const { return *faces_.front(); }
  // The first face that has the code point, with its glyph index; the primary face's
  // missing-glyph box when none has it.
  const FontFace& FaceFor(char32_t codePoint, int& glyph) const;

 private:
  std::string name_;
  mutable std::vector<const FontFace*> faces_;  // the primary and the stand-ins read so far
  mutable std::vector<std::string> standIns_;   // stand-ins not read yet, in order
  int id_;
};

// Fonts by name. Names are file names without ".ttf", looked up in assets/fonts and the
// system font folders. An unknown name gives the default font and one error line.
class FontLibrary {
 public:
  static constexpr const char* kDefaultFont = "DejaVuSans";
  static constexpr const char* kJapaneseFont = "VL-Gothic-Regular";

  static FontLibrary& Get();
  // Never null unless not even the default font can be loaded.
  const Font* Find(std::string_view name);
  const Font* Default() { return Find(kDefaultFont); }
  // A face by file name, read once; null when it cannot be found or read.
  const FontFace* LoadFace(std::string_view name);

 private:
  std::filesystem::path Locate(std::string_view name) const;

  std::vector<std::unique_ptr<FontFace>> faces_;
  std::vector<std::string> missingFaces_;
  std::vector<std::unique_ptr<Font>> fonts_;
  std::vector<std::pair<std::string, const Font*>> byName_;
};

}  // namespace engine::ui
