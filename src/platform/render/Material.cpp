/*
 * Turns material names and JSON into shared Material objects. Load reduces a name to one spelling,
 * looks in the cache, and otherwise parses the file and passes it to FromJson, which fills the
 * fields listed by Describe. Failures are logged and end in a default material, so callers get an
 * object either way. Scene fields go through FieldTraits, which stores a material as its name and
 * loads it back by that name.
 */
#include "platform/render/Material.h"

#include <nlohmann/json.hpp>

#include <spdlog/spdlog.h>

#include <filesystem>
#include <unordered_map>

#include "platform/resources/AssetPaths.h"
#include "platform/resources/JsonText.h"

namespace engine {

namespace {

std::unordered_map<std::string, std::shared_ptr<Material>>& LoadedMaterials() {
  static std::unordered_map<std::string, std::shared_ptr<Material>> cache;
  return cache;
}

// Brings the spellings of a name to one cache key: "Materials/Ghost.json" and "Ghost" both give
// "Ghost". Without this, one file could be loaded as two separate materials.
std::string CanonicalMaterialName(std::string_view name) {
  std::string out(name);
  for (std::string_view prefix : {"Material/", "Materials/", "materials/"}) {
    if (out.rfind(prefix, 0) == 0) out.erase(0, prefix.size());
  }
  if (out.size() > 5 && out.compare(out.size() - 5, 5, ".json") == 0) out.erase(out.size() - 5);
  return out;
}

// Material files hold plain values only; problems become error lines.
class MaterialLoadContext final : public LoadContext {
 public:
  explicit MaterialLoadContext(const std::string& origin) : origin_(origin) {}
  void Error(const std::string& message) override { spdlog::error("Material {}: {}", origin_, message); }
  void ResolveLater(const std::string& path, std::function<void(SceneObject*)>) override {
    Error("cannot refer to object \"" + path + "\"");
  }

 private:
  // A reference, so the origin string must outlive the context.
  const std::string& origin_;
};

std::shared_ptr<Material> Fallback(const std::string& name) {
  auto material = std::make_shared<Material>();
  material->name = name;
  return material;
}

}  // namespace

void Material::Describe(Fields& f) {
  f.Add("color", &Material::color)
      .Add("texture", &Material::texture)
      .Add("textureScale", &Material::textureScale)
      .Add("textureOffset", &Material::textureOffset)
      .Add("renderMode", &Material::renderMode)
      .Add("lit", &Material::lit)
      .Add("doubleSided", &Material::doubleSided)
      .Add("alphaCutoff", &Material::alphaCutoff)
      .Add("emission", &Material::emission)
      .Add("specular", &Material::specular)
      .Add("shininess", &Material::shininess);
}

std::shared_ptr<Material> Material::FromJson(std::string name, const Json& json, const std::string& origin) {
  auto material = std::make_shared<Material>();
  material->name = std::move(name);
  MaterialLoadContext context(origin);
  if (!json.is_object()) {
    context.Error("expected an object of material fields");
    return material;
  }
  // The name comes from the argument and is not among the described fields, so it is removed from
  // a copy before loading.
  Json fields = json;
  fields.erase("name");
  detail::DescriptionOf(typeid(Material), &Material::Describe).Load(material.get(), fields, context);
  return material;
}

std::shared_ptr<Material> Material::Load(std::string_view requested) {
  std::string name = CanonicalMaterialName(requested);
  auto& cache = LoadedMaterials();
  if (auto it = cache.find(name); it != cache.end()) return it->second;

  auto path = AssetPaths::Resolve("materials/" + name + ".json");
  std::shared_ptr<Material> material;
  std::string error;
  if (!std::filesystem::is_regular_file(path)) {
    spdlog::error("Material \"{}\" not found ({}); using a plain white material", name, path.string());
    material = Fallback(name);
  } else if (auto json = JsonText::ParseFile(path, error)) {
    material = FromJson(name, *json, "\"" + name + "\"");
  } else {
    spdlog::error("Material \"{}\" is not valid JSON ({}: {}); using a plain white material", name, path.string(),
                  error);
    material = Fallback(name);
  }
  // Fallbacks are cached too, so a missing file is reported once and not searched for again until
  // ClearCache.
  cache[name] = material;
  return material;
}

// One object shared by all callers: changing it changes every surface that uses it, so Clone it
// first.
const std::shared_ptr<Material>& Material::Default() {
  static const std::shared_ptr<Material> material = std::make_shared<Material>();
  return material;
}

// Drops only the cache's references. Materials still held elsewhere live on, and the next Load of
// the same name makes a separate object.
void Material::ClearCache() { LoadedMaterials().clear(); }

void FieldTraits<std::shared_ptr<Material>>::FromJson(std::shared_ptr<Material>& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_string()) detail::ThrowType("a material name", j);
  v = Material::Load(j.get<std::string>());
}

// Only the name is stored; field values changed in memory are not written.
void FieldTraits<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v, Json& out) {
  out = v ? Json(v->name) : Json(nullptr);
}

}  // namespace engine
