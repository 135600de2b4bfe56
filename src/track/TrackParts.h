#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"

namespace engine {
class MeshCollider;
}

namespace moltarra::trackparts {

// One row across a strip: its left and right points and how far along it lies.
struct StripRow {
  glm::vec3 left;
  glm::vec3 right;
  float v = 0;
};

// Long strips and walls are made in parts of this many rows or sections (each its own
// sub-mesh, about 32 m of track), so that the parts out of view are not drawn.
inline constexpr int kRowsPerPart = 16;

// A surface facing up from rows of left and right points (u 0 at the left, 1 at the right).
engine::MeshPtr Strip(const std::vector<StripRow>& rows, bool closed, const std::string& name);
// Appends a box-sectioned wall along a line of points (its bottom centre line), in new sub-meshes.
void AppendWall(engine::Mesh& mesh, const std::vector<glm::vec3>& line, float height, float thickness);

// A new object below parent, drawn with a mesh and a material ("Material/" name).
engine::SceneObject* MeshObject(engine::Node& parent, const std::string& name, const engine::MeshPtr& mesh,
                                const std::string& material, const glm::vec3& position,
                                const glm::quat& rotation = glm::quat(1, 0, 0, 0), bool castShadows = true);
// The mesh's triangles as a static collider on the object.
engine::MeshCollider& AddMeshCollider(engine::SceneObject& object, const engine::Mesh& mesh);
engine::SceneObject* Group(engine::Node& parent, const std::string& name);
void SetLayer(engine::SceneObject& object, const char* layer);

}  // namespace moltarra::trackparts
