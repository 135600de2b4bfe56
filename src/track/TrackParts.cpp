/*
 * Makes the building blocks of a track: flat strips and walls as meshes, and scene objects that
 * show them or collide with them. Strip and AppendWall write vertices through Vertex into one
 * shared list and split only the indices into sub-meshes. MeshObject then gives each sub-mesh the
 * material, and AddMeshCollider joins the indices again into one collider.
 */
#include "track/TrackParts.h"

#include <algorithm>

#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshSource.h"

namespace moltarra::trackparts {

namespace {

// Adds point and texture coordinate together, so both lists stay the same length and one index
// serves both.
uint32_t Vertex(engine::Mesh& mesh, const glm::vec3& p, const glm::vec2& uv) {
  mesh.vertices.push_back(p);
  mesh.uvs.push_back(uv);
  return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

// Two triangles a-b-c and a-c-d; cross(b - a, c - a) points out of the face.
void Quad(engine::Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  mesh.subMeshes.back().indices.insert(mesh.subMeshes.back().indices.end(), {a, b, c, a, c, d});
}

}  // namespace

engine::MeshPtr Strip(const std::vector<StripRow>& rows, bool closed, const std::string& name) {
  auto mesh = std::make_shared<engine::Mesh>(name);
  mesh->subMeshes.emplace_back();
  if (rows.size() < 2) return mesh;
  // A closed strip repeats its first row as an extra one, so 10 rows make 11 rows of vertices and
  // 10 sections. Sharing the first row instead would run the texture backwards over the last
  // section.
  size_t count = closed ? rows.size() + 1 : rows.size();
  for (size_t r = 0; r < count; ++r) {
    const StripRow& row = rows[r % rows.size()];
    // The repeated row continues the count along the left edge: a last v of 96 and a gap of 4 m
    // give 100.
    float v = r == rows.size() ? rows.back().v + glm::distance(rows.back().left, rows.front().left) : row.v;
    Vertex(*mesh, row.left, {0.0f, v});
    Vertex(*mesh, row.right, {1.0f, v});
  }
  for (uint32_t r = 0; r + 1 < count; ++r) {
    if (r > 0 && r % kRowsPerPart == 0) mesh->subMeshes.emplace_back();
    // Row r owns vertices 2r and 2r + 1, so r = 3 joins 6 and 7 to 8 and 9. The numbering runs on
    // across sub-meshes.
    uint32_t l0 = r * 2, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    // Seen from above with the strip running away: l0, r1, r0 and l0, l1, r1 face up.
    mesh->subMeshes.back().indices.insert(mesh->subMeshes.back().indices.end(), {l0, r1, r0, l0, l1, r1});
  }
  mesh->RecalculateNormals();
  mesh->Changed();
  return mesh;
}

// Unlike Strip, this neither computes normals nor calls Changed, which leaves both to the caller
// after the last wall.
void AppendWall(engine::Mesh& mesh, const std::vector<glm::vec3>& line, float height, float thickness) {
  if (line.size() < 2) return;
  // Reuses a last sub-mesh that is still empty; otherwise the wall starts a new one.
  if (mesh.subMeshes.empty() || !mesh.subMeshes.back().indices.empty()) mesh.subMeshes.emplace_back();
  glm::vec3 up(0, 1, 0);
  float along = 0;
  // Each section gets its own corners, so the faces shade flat.
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (i > 0 && i % kRowsPerPart == 0) mesh.subMeshes.emplace_back();
    glm::vec3 a = line[i], b = line[i + 1];
    glm::vec3 dir = b - a;
    dir.y = 0;
    // Nearly equal or upright neighbours have no level direction, and normalizing it would divide
    // by about zero.
    if (glm::length(dir) < 1e-4f) continue;
    // Half the thickness towards the right: a wall along +z, 0.4 m thick, gives (0.2, 0, 0).
    glm::vec3 side = glm::normalize(glm::vec3(dir.z, 0, -dir.x)) * (thickness * 0.5f);
    float next = along + glm::distance(a, b);
    glm::vec3 al = a - side, ar = a + side, bl = b - side, br = b + side;
    glm::vec3 h = up * height;
    // Left face, right face, top, then the two ends.
    uint32_t v0 = Vertex(mesh, al, {along, 0}), v1 = Vertex(mesh, bl, {next, 0});
    uint32_t v2 = Vertex(mesh, bl + h, {next, 1}), v3 = Vertex(mesh, al + h, {along, 1});
    Quad(mesh, v0, v1, v2, v3);
    v0 = Vertex(mesh, ar, {along, 0}), v1 = Vertex(mesh, br, {next, 0});
    v2 = Vertex(mesh, br + h, {next, 1}), v3 = Vertex(mesh, ar + h, {along, 1});
    // The order is reversed against the left face so that this one also points outwards.
    Quad(mesh, v0, v3, v2, v1);
    v0 = Vertex(mesh, al + h, {along, 0}), v1 = Vertex(mesh, bl + h, {next, 0});
    v2 = Vertex(mesh, br + h, {next, 1}), v3 = Vertex(mesh, ar + h, {along, 1});
    Quad(mesh, v0, v1, v2, v3);
    if (i == 0) {
      v0 = Vertex(mesh, al, {0, 0}), v1 = Vertex(mesh, ar, {1, 0});
      v2 = Vertex(mesh, ar + h, {1, 1}), v3 = Vertex(mesh, al + h, {0, 1});
      Quad(mesh, v0, v3, v2, v1);
    }
    // The last section: 5 points have sections 0 to 3.
    if (i + 2 == line.size()) {
      v0 = Vertex(mesh, bl, {0, 0}), v1 = Vertex(mesh, br, {1, 0});
      v2 = Vertex(mesh, br + h, {1, 1}), v3 = Vertex(mesh, bl + h, {0, 1});
      Quad(mesh, v0, v1, v2, v3);
    }
    along = next;
  }
}

// Position and rotation are relative to the parent. A mesh without sub-meshes still gets one
// material.
engine::SceneObject* MeshObject(engine::Node& parent, const std::string& name, const engine::MeshPtr& mesh,
                                const std::string& material, const glm::vec3& position, const glm::quat& rotation,
                                bool castShadows) {
  engine::SceneObject* object = parent.object().scene().CreateObject(name, &parent);
  object->node().SetLocalPosition(position);
  object->node().SetLocalRotation(rotation);
  object->AddComponent<engine::MeshSource>()->SetMesh(mesh);
  auto* renderer = object->AddComponent<engine::MeshRenderer>();
  // Every part of a mesh made in parts takes the same material.
  renderer->SetMaterials(std::vector<engine::MaterialPtr>(std::max(mesh->subMeshCount(), 1),
                                                          engine::Material::Load("Material/" + material)));
  renderer->castShadows = castShadows;
  return object;
}

engine::MeshCollider& AddMeshCollider(engine::SceneObject& object, const engine::Mesh& mesh) {
  std::vector<uint32_t> indices;
  for (const auto& sub : mesh.subMeshes) indices.insert(indices.end(), sub.indices.begin(), sub.indices.end());
  auto* collider = object.AddComponent<engine::MeshCollider>();
  collider->SetMesh(mesh.vertices, std::move(indices));
  return *collider;
}

engine::SceneObject* Group(engine::Node& parent, const std::string& name) {
  return parent.object().scene().CreateObject(name, &parent);
}

// A negative index means that the name is unknown, and the object then keeps its layer.
void SetLayer(engine::SceneObject& object, const char* layer) {
  int index = engine::Layers::Index(layer);
  if (index >= 0) object.SetLayer(index);
}

}  // namespace moltarra::trackparts
