#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"

namespace engine {

// A strip laid along a curve, e.g. a road: `points` is its centre line, `widths`
// one width for all points or one per point, `ups` the surface's up at each point
// (empty: world up; banked roads tilt them). u runs 0..1 from the left edge to the
// right edge, v grows by one every `uvLength` metres along the curve.
struct RibbonOptions {
  std::vector<glm::vec3> points;
  std::vector<float> widths{1.0f};
  std::vector<glm::vec3> ups;
  bool closed = false;
  float uvLength = 1.0f;
};

// Procedural meshes, centred on the origin unless said otherwise, with normals and
// texture coordinates, one sub-mesh each.
namespace MeshShapes {
MeshPtr Box(const glm::vec3& size = glm::vec3(1.0f));
// Flat in x and z, facing up, split into subdivisions x subdivisions squares.
MeshPtr Plane(const glm::vec2& size = glm::vec2(10.0f), int subdivisions = 10);
// Flat in x and y, facing -z (towards a camera that looks along +z).
MeshPtr Quad(const glm::vec2& size = glm::vec2(1.0f));
MeshPtr Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Upright along y, `height` from cap to cap.
MeshPtr Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// Upright along y, `height` from tip to tip (at least 2 x radius). Caps of a quarter as
// many rings as segments are as round as the sides.
MeshPtr Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
// Base disc at y = 0, tip at y = height.
MeshPtr Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
// A ring about the y axis.
MeshPtr Torus(float radius = 1.0f, float tubeRadius = 0.25f, int segments = 32, int sides = 16);
MeshPtr Ribbon(const RibbonOptions& options);
}  // namespace MeshShapes

}  // namespace engine
