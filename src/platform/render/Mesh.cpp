#include "platform/render/Mesh.h"

#include <nlohmann/json.hpp>

#include <spdlog/spdlog.h>

#include <fstream>
#include <unordered_map>

#include "platform/render/MeshShapes.h"
#include "platform/resources/AssetPaths.h"

namespace engine {

namespace {

std::unordered_map<std::string, std::shared_ptr<Mesh>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<Mesh>> cache;
  return cache;
}

float Number(const Json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

int Integer(const Json& j, const char* key, int fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

template <int N>
glm::vec<N, float> VectorOf(const Json& j, glm::vec<N, float> fallback) {
  if (j.is_number()) return glm::vec<N, float>(j.get<float>());
  if (!j.is_array() || j.size() != static_cast<size_t>(N)) return fallback;
  glm::vec<N, float> out;
  for (int i = 0; i < N; ++i) out[i] = j[i].is_number() ? j[i].get<float>() : fallback[i];
  return out;
}

template <int N>
glm::vec<N, float> VectorField(const Json& j, const char* key, glm::vec<N, float> fallback) {
  auto it = j.find(key);
  return it == j.end() ? fallback : VectorOf<N>(*it, fallback);
}

template <int N>
bool ReadVectors(const Json& j, const char* key, std::vector<glm::vec<N, float>>& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_array()) {
    error = std::string("\"") + key + "\" is not an array";
    return false;
  }
  out.clear();
  for (const auto& item : *it) {
    if (!item.is_array() || item.size() != static_cast<size_t>(N)) {
      error = std::string("\"") + key + "\" needs arrays of " + std::to_string(N) + " numbers";
      return false;
    }
    out.push_back(VectorOf<N>(item, glm::vec<N, float>(0.0f)));
  }
  return true;
}

MeshPtr DetailedShapeFromJson(const std::string& shape, const Json& j, std::string& error) {
  if (shape == "Box" || shape == "Cube") return MeshShapes::Box(VectorField<3>(j, "size", glm::vec3(1.0f)));
  if (shape == "Plane")
    return MeshShapes::Plane(VectorField<2>(j, "size", glm::vec2(10.0f)), Integer(j, "subdivisions", 10));
  if (shape == "Quad") return MeshShapes::Quad(VectorField<2>(j, "size", glm::vec2(1.0f)));
  if (shape == "Sphere")
    return MeshShapes::Sphere(Number(j, "radius", 0.5f), Integer(j, "segments", 24), Integer(j, "rings", 16));
  if (shape == "Cylinder")
    return MeshShapes::Cylinder(Number(j, "radius", 0.5f), Number(j, "height", 2.0f), Integer(j, "segments", 24));
  if (shape == "Capsule")
    return MeshShapes::Capsule(Number(j, "radius", 0.5f), Number(j, "height", 2.0f), Integer(j, "segments", 24));
  if (shape == "Cone")
    return MeshShapes::Cone(Number(j, "radius", 0.5f), Number(j, "height", 1.0f), Integer(j, "segments", 24));
  if (shape == "Torus")
    return MeshShapes::Torus(Number(j, "radius", 1.0f), Number(j, "tubeRadius", 0.25f), Integer(j, "segments", 32),
                             Integer(j, "sides", 16));
  if (shape == "Ribbon") {
    RibbonOptions options;
    if (!ReadVectors<3>(j, "points", options.points, error) || !ReadVectors<3>(j, "ups", options.ups, error))
      return nullptr;
    if (auto it = j.find("widths"); it != j.end() && it->is_array()) {
      options.widths.clear();
      for (const auto& w : *it) options.widths.push_back(w.is_number() ? w.get<float>() : 1.0f);
    } else {
      options.widths = {Number(j, "width", 1.0f)};
    }
    options.closed = j.value("closed", false);
    options.uvLength = Number(j, "uvLength", 1.0f);
    return MeshShapes::Ribbon(options);
  }
  error = "unknown shape \"" + shape + "\"";
  return nullptr;
}

// A round shape's coarser version: half the segments, rings and sides, at least a few.
MeshPtr CoarserShape(const std::string& shape, const Json& j) {
  auto halved = [&](const char* key, int detailed, int least) {
    return std::max(Integer(j, key, detailed) / 2, least);
  };
  if (shape == "Sphere")
    return MeshShapes::Sphere(Number(j, "radius", 0.5f), halved("segments", 24, 8), halved("rings", 16, 6));
  if (shape == "Cylinder")
    return MeshShapes::Cylinder(Number(j, "radius", 0.5f), Number(j, "height", 2.0f), halved("segments", 24, 8));
  if (shape == "Capsule")
    return MeshShapes::Capsule(Number(j, "radius", 0.5f), Number(j, "height", 2.0f), halved("segments", 24, 8), 3);
  if (shape == "Cone")
    return MeshShapes::Cone(Number(j, "radius", 0.5f), Number(j, "height", 1.0f), halved("segments", 24, 8));
  if (shape == "Torus")
    return MeshShapes::Torus(Number(j, "radius", 1.0f), Number(j, "tubeRadius", 0.25f), halved("segments", 32, 10),
                             halved("sides", 16, 6));
  return nullptr;
}

MeshPtr ShapeFromJson(const std::string& shape, const Json& j, std::string& error) {
  MeshPtr mesh = DetailedShapeFromJson(shape, j, error);
  if (!mesh) return nullptr;
  MeshPtr coarse = CoarserShape(shape, j);
  if (coarse && coarse->triangleCount() < mesh->triangleCount()) mesh->coarser = std::move(coarse);
  return mesh;
}

}  // namespace

Mesh::~Mesh() { gpu::ReleaseMesh(gpu_); }

Mesh::Mesh(const Mesh& other)
    : name(other.name),
      vertices(other.vertices),
      normals(other.normals),
      uvs(other.uvs),
      colors(other.colors),
      subMeshes(other.subMeshes),
      coarser(other.coarser),
      bounds_(other.bounds_) {}

Mesh& Mesh::operator=(const Mesh& other) {
  if (this == &other) return *this;
  name = other.name;
  vertices = other.vertices;
  normals = other.normals;
  uvs = other.uvs;
  colors = other.colors;
  subMeshes = other.subMeshes;
  Changed();
  coarser = other.coarser;
  return *this;
}

int Mesh::triangleCount() const {
  int total = 0;
  for (const auto& sub : subMeshes) total += sub.triangleCount();
  return total;
}

int Mesh::SubMeshOfTriangle(int triangleIndex) const {
  if (triangleIndex < 0) return -1;
  int running = 0;
  for (int i = 0; i < subMeshCount(); ++i) {
    running += subMeshes[i].triangleCount();
    if (running > triangleIndex) return i;
  }
  return -1;
}

void Mesh::Changed() {
  coarser.reset();
  bounds_ = Bounds();
  for (const auto& v : vertices) bounds_.Encapsulate(v);
  ++version_;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), glm::vec3(0.0f));
  for (const auto& sub : subMeshes) {
    for (size_t i = 0; i + 2 < sub.indices.size(); i += 3) {
      uint32_t a = sub.indices[i], b = sub.indices[i + 1], c = sub.indices[i + 2];
      if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
      glm::vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
      normals[a] += face;
      normals[b] += face;
      normals[c] += face;
    }
  }
  for (auto& n : normals) n = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0, 1, 0);
  ++version_;
}

void Mesh::Append(const Mesh& other, const glm::mat4& transform, int into) {
  uint32_t base = static_cast<uint32_t>(vertices.size());
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  bool hadColors = !colors.empty();
  if (!other.colors.empty() && !hadColors) colors.assign(vertices.size(), glm::vec4(1.0f));
  for (size_t i = 0; i < other.vertices.size(); ++i) {
    vertices.push_back(glm::vec3(transform * glm::vec4(other.vertices[i], 1.0f)));
    glm::vec3 n = i < other.normals.size() ? normalMatrix * other.normals[i] : glm::vec3(0, 1, 0);
    normals.push_back(glm::length(n) > 0 ? glm::normalize(n) : n);
    uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0.0f));
    if (!colors.empty()) colors.push_back(i < other.colors.size() ? other.colors[i] : glm::vec4(1.0f));
  }
  for (size_t s = 0; s < other.subMeshes.size(); ++s) {
    SubMesh* target;
    if (into >= 0) {
      if (static_cast<int>(subMeshes.size()) <= into) subMeshes.resize(into + 1);
      target = &subMeshes[into];
    } else {
      target = &subMeshes.emplace_back();
    }
    for (uint32_t index : other.subMeshes[s].indices) target->indices.push_back(base + index);
  }
  Changed();
}

MeshPtr Mesh::FromJson(const Json& j, std::string& error) {
  if (!j.is_object()) {
    error = "a mesh is a shape name or an object";
    return nullptr;
  }
  if (auto shape = j.find("shape"); shape != j.end()) {
    if (!shape->is_string()) {
      error = "\"shape\" is not a name";
      return nullptr;
    }
    return ShapeFromJson(shape->get<std::string>(), j, error);
  }
  auto mesh = std::make_shared<Mesh>(j.value("name", std::string("Mesh")));
  if (!ReadVectors<3>(j, "vertices", mesh->vertices, error) || !ReadVectors<3>(j, "normals", mesh->normals, error) ||
      !ReadVectors<2>(j, "uvs", mesh->uvs, error) || !ReadVectors<4>(j, "colors", mesh->colors, error))
    return nullptr;
  auto subs = j.find("subMeshes");
  if (subs == j.end() || !subs->is_array()) {
    error = "\"subMeshes\" (arrays of vertex indices) is missing";
    return nullptr;
  }
  for (const auto& list : *subs) {
    auto& sub = mesh->subMeshes.emplace_back();
    if (!list.is_array() || list.size() % 3 != 0) {
      error = "each sub-mesh is an array of index triples";
      return nullptr;
    }
    for (const auto& index : list) {
      if (!index.is_number_integer() || index.get<long long>() < 0 || index.get<size_t>() >= mesh->vertices.size()) {
        error = "sub-mesh index " + index.dump() + " is not a vertex";
        return nullptr;
      }
      sub.indices.push_back(index.get<uint32_t>());
    }
  }
  if (mesh->normals.size() != mesh->vertices.size()) mesh->RecalculateNormals();
  if (mesh->uvs.size() != mesh->vertices.size()) mesh->uvs.assign(mesh->vertices.size(), glm::vec2(0.0f));
  if (!mesh->colors.empty() && mesh->colors.size() != mesh->vertices.size()) mesh->colors.clear();
  mesh->Changed();
  return mesh;
}

MeshPtr Mesh::Load(std::string_view requested) {
  std::string name(requested);
  if (name.rfind("meshes/", 0) == 0) name.erase(0, 7);
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;

  std::string error;
  MeshPtr mesh = ShapeFromJson(name, Json::object(), error);
  if (!mesh) {
    error.clear();
    auto path = AssetPaths::Resolve("meshes/" + name + ".json");
    std::ifstream in(path);
    if (!in) {
      error = "no such shape or file " + path.string();
    } else {
      Json json = Json::parse(in, nullptr, false);
      if (json.is_discarded()) {
        error = "not valid JSON in " + path.string();
      } else {
        mesh = FromJson(json, error);
      }
    }
  }
  if (!mesh) {
    spdlog::error("Mesh \"{}\" cannot be loaded: {}", name, error);
    return nullptr;
  }
  mesh->name = name;
  cache[name] = mesh;
  return mesh;
}

void Mesh::ClearCache() { Cache().clear(); }

void FieldTraits<std::shared_ptr<Mesh>>::FromJson(std::shared_ptr<Mesh>& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (j.is_string()) {
    v = Mesh::Load(j.get<std::string>());  // logs its own error line when it fails
    return;
  }
  std::string error;
  v = Mesh::FromJson(j, error);
  if (!v) throw FieldError(error);
}

void FieldTraits<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& v, Json& out) {
  out = v ? Json(v->name) : Json(nullptr);
}

}  // namespace engine
