#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/Fields.h"
#include "platform/render/Texture.h"

namespace engine {

// How a surface is blended: Opaque writes depth and casts shadows; Cutout drops
// pixels below alphaCutoff; Transparent blends by alpha (the ghost vehicle);
// Additive adds light (flames, sparks). Transparent and additive surfaces are drawn
// after the opaque ones, far to near, and cast no shadows.
enum class RenderMode { Opaque, Cutout, Transparent, Additive };

// The look of a surface: colour, main texture, blending and lighting.
class Material {
 public:
  // "Material/GhostMaterial" (or "GhostMaterial") reads assets/materials/GhostMaterial.json.
  // Shared by name. A missing or broken file logs one error line and gives a plain
  // white lit material under that name.
  static std::shared_ptr<Material> Load(std::string_view name);
  static const std::shared_ptr<Material>& Default();
  static void ClearCache();
  static void Describe(Fields& f);

  // Reads a material from JSON fields (as in the files), reporting problems under `origin`.
  static std::shared_ptr<Material> FromJson(std::string name, const Json& json, const std::string& origin);

  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  bool isTranslucent() const { return renderMode == RenderMode::Transparent || renderMode == RenderMode::Additive; }
  bool castsShadows() const { return !isTranslucent(); }

  std::string name = "Default";
  glm::vec4 color{1.0f};
  std::shared_ptr<Texture> texture;  // none: the colour alone
  glm::vec2 textureScale{1.0f};
  glm::vec2 textureOffset{0.0f};
  RenderMode renderMode = RenderMode::Opaque;
  bool lit = true;
  bool doubleSided = false;
  float alphaCutoff = 0.5f;
  glm::vec3 emission{0.0f};
  float specular = 0.15f;   // strength of the sun's highlight
  float shininess = 24.0f;  // tightness of the highlight
};

using MaterialPtr = std::shared_ptr<Material>;

// Material fields in scene files are written as the material's name.
template <>
struct FieldTraits<std::shared_ptr<Material>> {
  static constexpr const char* name = "material";
  static void FromJson(std::shared_ptr<Material>& v, const Json& j, LoadContext&);
  static void Write(const std::shared_ptr<Material>& v, Json& out);
};

}  // namespace engine

MOLTARRA_ENUM_NAMES(engine::RenderMode, "Opaque", "Cutout", "Transparent", "Additive");
