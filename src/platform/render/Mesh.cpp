/*
 * Builds meshes from shape names, JSON shapes or explicit vertex arrays, and keeps their derived
 * data in step with the geometry. Load tries a name as a shape first and as a file second;
 * FromJson takes either form, and both send shapes through ShapeFromJson, which also chains
 * coarser versions. MeshNumbers reads the values and records the first error in a string shared
 * with its caller, so building waits until reading has succeeded. Edits to the arrays must end in
 * Changed, which refreshes the bounds, drops the coarser chain and raises the version that marks
 * the GPU copy stale.
 */
#include "platform/render/Mesh.h"

#include <nlohmann/json.hpp>

#include <spdlog/spdlog.h>

#include <filesystem>
#include <unordered_map>

#include "platform/render/MeshShapes.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/JsonText.h"

namespace engine {

namespace {

std::unordered_map<std::string, std::shared_ptr<Mesh>>& LoadedMeshes() {
  static std::unordered_map<std::string, std::shared_ptr<Mesh>> cache;
  return cache;
}

// More than any model needs; beyond it a file asks for more memory than it is worth.
constexpr int kMostDivisions = 1024;
// 1,048,576 entries, checked for each array on its own before anything is copied from it.
constexpr size_t kMostVertices = 1 << 20;

// Reads a mesh's numbers, keeping the first thing wrong with them: a value of the wrong
// type, a number a float cannot hold, a shape divided finer than any model needs.
class MeshNumbers {
 public:
  // The error string doubles as the state of the reader, so it must be empty here: leftover text
  // would make ok() false from the start.
  MeshNumbers(const Json& j, std::string& error) : j_(j), error_(error) {}

  bool ok() const { return error_.empty(); }

  float Number(const char* key, float fallback) {
    auto it = j_.find(key);
    return it == j_.end() ? fallback : Float(*it, key);
  }

  int Divisions(const char* key, int fallback) {
    auto it = j_.find(key);
    if (it == j_.end()) return fallback;
    int value = fallback;
    std::string why;
    if (!JsonText::ReadInt(*it, value, why)) {
      Fail(std::string("\"") + key + "\": " + why);
    } else if (value > kMostDivisions) {
      Fail(std::string("\"") + key + "\" is " + std::to_string(value) + "; at most " + std::to_string(kMostDivisions));
    }
    return value;
  }

  template <int N>
  glm::vec<N, float> Vector(const char* key, glm::vec<N, float> fallback) {
    auto it = j_.find(key);
    return it == j_.end() ? fallback : VectorOf<N>(*it, key, fallback);
  }

  // A bare number fills all components, so "size": 2 means 2 x 2 x 2 for a box. An array must have
  // exactly N entries.
  template <int N>
  glm::vec<N, float> VectorOf(const Json& value, const std::string& what, glm::vec<N, float> fallback) {
    if (value.is_number()) return glm::vec<N, float>(Float(value, what));
    if (!value.is_array() || value.size() != static_cast<size_t>(N)) {
      Fail("\"" + what + "\" needs arrays of " + std::to_string(N) + " numbers");
      return fallback;
    }
    glm::vec<N, float> out;
    for (int i = 0; i < N; ++i) out[i] = Float(value[i], what);
    return out;
  }

  // A missing key leaves the output as it was, which lets callers keep their defaults; a present
  // array replaces it.
  template <int N>
  void Vectors(const char* key, std::vector<glm::vec<N, float>>& out) {
    auto it = j_.find(key);
    if (it == j_.end()) return;
    if (!it->is_array()) return Fail(std::string("\"") + key + "\" is not an array");
    if (it->size() > kMostVertices) {
      return Fail(std::string("\"") + key + "\" holds " + std::to_string(it->size()) + " entries; at most " +
                  std::to_string(kMostVertices));
    }
    out.clear();
    for (const auto& item : *it) {
      // Checked here because VectorOf would accept a bare number and spread it over the
      // components, turning a flat list of coordinates into wrong points.
      if (!item.is_array())
        return Fail(std::string("\"") + key + "\" needs arrays of " + std::to_string(N) + " numbers");
      out.push_back(VectorOf<N>(item, key, glm::vec<N, float>(0.0f)));
      // Stops at the first bad entry, since the whole mesh is refused anyway.
      if (!ok()) return;
    }
  }

  bool Flag(const char* key, bool fallback) {
    auto it = j_.find(key);
    if (it == j_.end()) return fallback;
    if (!it->is_boolean()) Fail(std::string("\"") + key + "\" is not true or false");
    return it->is_boolean() ? it->get<bool>() : fallback;
  }

  // The key must exist and hold an array: indexing a const Json does not add a missing key.
  // RibbonFromJson checks both before calling.
  void Numbers(const char* key, std::vector<float>& out) {
    const Json& list = j_[key];
    out.clear();
    for (const auto& w : list) out.push_back(Float(w, key));
  }

 private:
  float Float(const Json& value, const std::string& what) {
    float out = 0;
    std::string why;
    if (!JsonText::ReadFloat(value, out, why)) Fail("\"" + what + "\": " + why);
    return out;
  }

  // Later failures often follow from the first, so the first message is the one kept.
  void Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }

  const Json& j_;
  std::string& error_;
};

// A capsule's rings a cap that step by the angle of its segments around (at least two).
int CapRingsFor(int segments) { return std::max(2, (segments + 3) / 4); }

MeshPtr RibbonFromJson(const Json& j, MeshNumbers& read) {
  RibbonOptions options;
  read.Vectors<3>("points", options.points);
  read.Vectors<3>("ups", options.ups);
  // An array gives a list of widths; otherwise the single "width" becomes a list of one.
  if (auto it = j.find("widths"); it != j.end() && it->is_array()) {
    read.Numbers("widths", options.widths);
  } else {
    options.widths = {read.Number("width", 1.0f)};
  }
  options.closed = read.Flag("closed", false);
  options.uvLength = read.Number("uvLength", 1.0f);
  return read.ok() ? MeshShapes::Ribbon(options) : nullptr;
}

MeshPtr DetailedShapeFromJson(const std::string& shape, const Json& j, std::string& error) {
  MeshNumbers read(j, error);
  // Runs the builder only if all numbers read so far were good, so the reads must come before the
  // call. The shape functions therefore never see values from a failed reading.
  auto made = [&](auto make) -> MeshPtr { return read.ok() ? make() : nullptr; };
  if (shape == "Box" || shape == "Cube") {
    glm::vec3 size = read.Vector<3>("size", glm::vec3(1.0f));
    return made([&] { return MeshShapes::Box(size); });
  }
  if (shape == "Plane") {
    glm::vec2 size = read.Vector<2>("size", glm::vec2(10.0f));
    int subdivisions = read.Divisions("subdivisions", 10);
    return made([&] { return MeshShapes::Plane(size, subdivisions); });
  }
  if (shape == "Quad") {
    glm::vec2 size = read.Vector<2>("size", glm::vec2(1.0f));
    return made([&] { return MeshShapes::Quad(size); });
  }
  if (shape == "Sphere") {
    float radius = read.Number("radius", 0.5f);
    int segments = read.Divisions("segments", 24), rings = read.Divisions("rings", 16);
    return made([&] { return MeshShapes::Sphere(radius, segments, rings); });
  }
  if (shape == "Cylinder" || shape == "Capsule" || shape == "Cone") {
    float radius = read.Number("radius", 0.5f);
    float height = read.Number("height", shape == "Cone" ? 1.0f : 2.0f);
    int segments = read.Divisions("segments", 24);
    if (shape == "Cylinder") return made([&] { return MeshShapes::Cylinder(radius, height, segments); });
    if (shape == "Capsule") {
      // The caps as round as the sides unless asked otherwise: their rings step by the segments' angle.
      int capRings = read.Divisions("capRings", CapRingsFor(segments));
      return made([&] { return MeshShapes::Capsule(radius, height, segments, capRings); });
    }
    return made([&] { return MeshShapes::Cone(radius, height, segments); });
  }
  if (shape == "Torus") {
    float radius = read.Number("radius", 1.0f), tube = read.Number("tubeRadius", 0.25f);
    int segments = read.Divisions("segments", 32), sides = read.Divisions("sides", 16);
    return made([&] { return MeshShapes::Torus(radius, tube, segments, sides); });
  }
  if (shape == "Ribbon") return RibbonFromJson(j, read);
  error = "unknown shape \"" + shape + "\"";
  return nullptr;
}

// A round shape's coarser versions. Step 1 has half the segments, rings and sides (at least
// a few); step 2 a quarter, down to the fewest that still read as round a few pixels across
// (or a texel or two of a shadow map). Its numbers have passed the detailed shape's reading already.
MeshPtr CoarserShape(const std::string& shape, const Json& j, int step) {
  // The fallbacks below repeat those in DetailedShapeFromJson and must change together with them,
  // or a shape that leaves out its radius would change size as it gets coarser.
  std::string unused;
  MeshNumbers read(j, unused);
  // A default sphere of 24 segments and 16 rings becomes 12 and 8 at step 1, then 6 and 4 at step
  // 2. The lower limits take over for shapes that start out coarse: 10 segments give 8, then 6.
  auto fewer = [&](const char* key, int detailed, int least, int fewest) {
    const int divisions = read.Divisions(key, detailed);
    return step == 1 ? std::max(divisions / 2, least) : std::max(divisions / 4, fewest);
  };
  if (shape == "Sphere")
    return MeshShapes::Sphere(read.Number("radius", 0.5f), fewer("segments", 24, 8, 6), fewer("rings", 16, 6, 4));
  if (shape == "Cylinder")
    return MeshShapes::Cylinder(read.Number("radius", 0.5f), read.Number("height", 2.0f), fewer("segments", 24, 8, 6));
  if (shape == "Capsule") {
    const int segments = fewer("segments", 24, 8, 6);
    // Takes the smaller of the rings the detailed capsule has and those that suit the reduced
    // segments. By default 24 segments have 6 rings a cap and 12 have 3; a file asking for 2 keeps
    // 2 at both steps.
    const int capRings =
        std::min(read.Divisions("capRings", CapRingsFor(read.Divisions("segments", 24))), CapRingsFor(segments));
    return MeshShapes::Capsule(read.Number("radius", 0.5f), read.Number("height", 2.0f), segments, capRings);
  }
  if (shape == "Cone")
    return MeshShapes::Cone(read.Number("radius", 0.5f), read.Number("height", 1.0f), fewer("segments", 24, 8, 6));
  if (shape == "Torus")
    return MeshShapes::Torus(read.Number("radius", 1.0f), read.Number("tubeRadius", 0.25f),
                             fewer("segments", 32, 10, 8), fewer("sides", 16, 6, 4));
  return nullptr;
}

// The shape with each coarser version that has fewer triangles than the one before it,
// chained through Mesh::coarser.
MeshPtr ShapeFromJson(const std::string& shape, const Json& j, std::string& error) {
  MeshPtr mesh = DetailedShapeFromJson(shape, j, error);
  if (!mesh) return nullptr;
  std::vector<MeshPtr> levels{mesh};
  for (int step : {1, 2}) {
    MeshPtr coarse = CoarserShape(shape, j, step);
    // The lower limits can make a step no coarser than the level before. A sphere of 8 segments
    // and 6 rings gets the same numbers at step 1, so that step is skipped and step 2, with 6 and
    // 4, is compared with the detailed mesh instead.
    if (coarse && coarse->triangleCount() < levels.back()->triangleCount()) levels.push_back(std::move(coarse));
  }
  // Each level owns the next, so holding the detailed mesh keeps the whole chain alive. With a
  // single level the loop does not run.
  for (size_t i = levels.size() - 1; i > 0; --i) levels[i - 1]->coarser = levels[i];
  return mesh;
}

}  // namespace

Mesh::~Mesh() { gpu::ReleaseMesh(gpu_); }

// The GPU handle and version are left out on purpose: the handle is released by its own mesh's
// destructor, so a copy starts with a fresh one. The coarser chain is shared, not duplicated.
Mesh::Mesh(const Mesh& other)
    : name(other.name),
      vertices(other.vertices),
      normals(other.normals),
      uvs(other.uvs),
      colors(other.colors),
      vertexParts(other.vertexParts),
      subMeshes(other.subMeshes),
      coarser(other.coarser),
      bounds_(other.bounds_),
      subMeshBounds_(other.subMeshBounds_) {}

Mesh& Mesh::operator=(const Mesh& other) {
  if (this == &other) return *this;
  name = other.name;
  vertices = other.vertices;
  normals = other.normals;
  uvs = other.uvs;
  colors = other.colors;
  vertexParts = other.vertexParts;
  subMeshes = other.subMeshes;
  // Must come before the coarser pointer is copied, because Changed resets it. This mesh keeps its
  // own GPU handle, so its version counts on from its own value and is not taken from the other
  // mesh.
  Changed();
  coarser = other.coarser;
  return *this;
}

int Mesh::triangleCount() const {
  int total = 0;
  for (const auto& sub : subMeshes) total += sub.triangleCount();
  return total;
}

// Keeps a running total of triangles. With sub-meshes of 2 and 3 triangles, index 2 passes the
// first total (2) and stops at the second (5), giving sub-mesh 1; index 5 gives -1. Empty
// sub-meshes are never returned.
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
  // The whole box covers every vertex, even those no triangle uses, while the sub-mesh boxes below
  // cover only indexed vertices.
  for (const auto& v : vertices) bounds_.Encapsulate(v);
  subMeshBounds_.assign(subMeshes.size(), Bounds());
  for (size_t i = 0; i < subMeshes.size(); ++i) {
    for (uint32_t index : subMeshes[i].indices) {
      // Arrays edited by hand may hold indices past the vertices; those are left out of the box.
      if (index < vertices.size()) subMeshBounds_[i].Encapsulate(vertices[index]);
    }
  }
  ++version_;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), glm::vec3(0.0f));
  for (const auto& sub : subMeshes) {
    for (size_t i = 0; i + 2 < sub.indices.size(); i += 3) {
      uint32_t a = sub.indices[i], b = sub.indices[i + 1], c = sub.indices[i + 2];
      if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
      // Left at its full length, which is twice the triangle's area, so larger faces pull the
      // shared normal further their way.
      glm::vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
      normals[a] += face;
      normals[b] += face;
      normals[c] += face;
    }
  }
  // Vertices with no usable face, unindexed or only in triangles without area, get an upward
  // normal, since normalizing a zero vector would give NaN.
  for (auto& n : normals) n = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0, 1, 0);
  // Positions have not moved, so the bounds and the coarser chain stay valid; only the GPU copy
  // needs renewing.
  ++version_;
}

void Mesh::Append(const Mesh& other, const glm::mat4& transform, int into) {
  // Taken before any vertex is added: the other mesh's index 3 becomes 11 when this mesh already
  // has 8 vertices.
  uint32_t base = static_cast<uint32_t>(vertices.size());
  // The inverse transpose keeps normals perpendicular under uneven scaling. Stretching x by 2
  // turns the direction (1, 1, 0) into (0.5, 1, 0), which is normalized below. The transform must
  // be invertible.
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  bool hadColors = !colors.empty();
  // An empty colour array means white, so existing vertices are filled in with white before
  // coloured ones join; otherwise the new colours would land on the old vertices. Parts are filled
  // with 0 for the same reason.
  if (!other.colors.empty() && !hadColors) colors.assign(vertices.size(), glm::vec4(1.0f));
  if (!other.vertexParts.empty() && vertexParts.empty()) vertexParts.assign(vertices.size(), 0);
  for (size_t i = 0; i < other.vertices.size(); ++i) {
    vertices.push_back(glm::vec3(transform * glm::vec4(other.vertices[i], 1.0f)));
    glm::vec3 n = i < other.normals.size() ? normalMatrix * other.normals[i] : glm::vec3(0, 1, 0);
    normals.push_back(glm::length(n) > 0 ? glm::normalize(n) : n);
    uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0.0f));
    if (!colors.empty()) colors.push_back(i < other.colors.size() ? other.colors[i] : glm::vec4(1.0f));
    if (!vertexParts.empty()) vertexParts.push_back(i < other.vertexParts.size() ? other.vertexParts[i] : 0);
  }
  for (size_t s = 0; s < other.subMeshes.size(); ++s) {
    SubMesh* target;
    if (into >= 0) {
      // Gaps are filled with empty sub-meshes: with 2 present, into = 4 makes 5 and leaves 2 and 3
      // empty. The pointer is taken after the resize, which may move the elements.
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
  // A "shape" key decides the form; any vertex arrays beside it are ignored.
  if (auto shape = j.find("shape"); shape != j.end()) {
    if (!shape->is_string()) {
      error = "\"shape\" is not a name";
      return nullptr;
    }
    return ShapeFromJson(shape->get<std::string>(), j, error);
  }
  auto name = j.find("name");
  auto mesh = std::make_shared<Mesh>(name != j.end() && name->is_string() ? name->get<std::string>() : "Mesh");
  MeshNumbers read(j, error);
  read.Vectors<3>("vertices", mesh->vertices);
  read.Vectors<3>("normals", mesh->normals);
  read.Vectors<2>("uvs", mesh->uvs);
  read.Vectors<4>("colors", mesh->colors);
  // Checked before the indices, which are compared with the number of vertices read.
  if (!read.ok()) return nullptr;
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
      // The sign is tested before the conversion to size_t, where a negative index would turn into
      // a huge positive one.
      if (!index.is_number_integer() || index.get<long long>() < 0 || index.get<size_t>() >= mesh->vertices.size()) {
        error = "sub-mesh index " + index.dump() + " is not a vertex";
        return nullptr;
      }
      sub.indices.push_back(index.get<uint32_t>());
    }
  }
  // Optional arrays of the wrong length are replaced, not refused: normals are computed, uvs
  // become zero and colours are cleared, which means white. Per-vertex arrays thus match the
  // vertices or, for colours, are empty.
  if (mesh->normals.size() != mesh->vertices.size()) mesh->RecalculateNormals();
  if (mesh->uvs.size() != mesh->vertices.size()) mesh->uvs.assign(mesh->vertices.size(), glm::vec2(0.0f));
  if (!mesh->colors.empty() && mesh->colors.size() != mesh->vertices.size()) mesh->colors.clear();
  mesh->Changed();
  return mesh;
}

MeshPtr Mesh::Load(std::string_view requested) {
  std::string name(requested);
  if (name.rfind("meshes/", 0) == 0) name.erase(0, 7);
  auto& cache = LoadedMeshes();
  if (auto it = cache.find(name); it != cache.end()) return it->second;

  std::string error;
  // Shapes win over files, so a mesh file named "Box" would not be reached by that name.
  MeshPtr mesh = ShapeFromJson(name, Json::object(), error);
  if (!mesh) {
    // The failed shape attempt left its "unknown shape" message here, which would make FromJson's
    // reader count as failed before it began.
    error.clear();
    auto path = AssetPaths::Resolve("meshes/" + name + ".json");
    if (!std::filesystem::is_regular_file(path)) {
      error = "no such shape or file " + path.string();
    } else if (auto json = JsonText::ParseFile(path, error)) {
      mesh = FromJson(*json, error);
    } else {
      error = path.string() + ": " + error;
    }
  }
  if (!mesh) {
    spdlog::error("Mesh \"{}\" cannot be loaded: {}", name, error);
    // Failures are not cached, unlike for materials: the next request tries again and logs again.
    return nullptr;
  }
  // Replaces any name given inside the file, so that the name written to a scene is one Load can
  // find.
  mesh->name = name;
  cache[name] = mesh;
  return mesh;
}

void Mesh::ClearCache() { LoadedMeshes().clear(); }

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
  // An inline mesh has no name to log, so its error goes to the caller as an exception; a name
  // that fails to load just leaves the field null.
  v = Mesh::FromJson(j, error);
  if (!v) throw FieldError(error);
}

void FieldTraits<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& v, Json& out) {
  out = v ? Json(v->name) : Json(nullptr);
}

}  // namespace engine
