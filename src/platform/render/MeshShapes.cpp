/*
 * Builds simple shapes as indexed triangle meshes. Each shape starts with Begin, adds vertices
 * through AddGrid, AddFace, AddDisc or directly, and ends with Finish, which marks the mesh as
 * changed. Triangles all go through AddFacingTriangle, which reads the normals already stored to
 * choose the winding, so vertices and their normals must be added before the triangles that use
 * them. Round shapes repeat their first column of vertices at the end, letting u reach 1 instead
 * of jumping back to 0.
 */
#include "platform/render/MeshShapes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/math/Numbers.h"

namespace engine {

namespace {

using math::kTwoPi;

// Appends to all three arrays at once, so one index serves position, normal and texture
// coordinate.
uint32_t AddVertex(Mesh& mesh, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
  mesh.vertices.push_back(p);
  mesh.normals.push_back(n);
  mesh.uvs.push_back(uv);
  return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

// Adds a triangle facing the way the vertices' normals point (so every shape below
// can list its corners in any order).
void AddFacingTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
  const auto& v = mesh.vertices;
  glm::vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
  glm::vec3 expected = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
  // The cross product's length is twice the triangle's area, so this drops areas below about 5e-8
  // square units.
  if (glm::dot(face, face) < 1e-14f) return;  // collapsed at a pole
  auto& indices = mesh.subMeshes.back().indices;
  if (glm::dot(face, expected) >= 0.0f) {
    indices.insert(indices.end(), {a, b, c});
  } else {
    // Swapping two corners reverses the winding, turning the triangle to the side its normals
    // point to.
    indices.insert(indices.end(), {a, c, b});
  }
}

// A grid of (columns + 1) x (rows + 1) vertices from `place`, stitched into quads.
template <class Place>
void AddGrid(Mesh& mesh, int columns, int rows, Place place) {
  // Counted from the vertices already present, so a grid can be added to a mesh that has other
  // pieces.
  uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      glm::vec2 uv(static_cast<float>(c) / columns, static_cast<float>(r) / rows);
      glm::vec3 p, n;
      // Must run before the vertex is stored: `place` may take uv by reference and change it, as
      // Capsule does.
      place(uv, p, n);
      AddVertex(mesh, p, n, uv);
    }
  }
  // Vertices lie row by row. With 2 columns a row has 3 vertices, so at(1, 1) is first + 4.
  auto at = [&](int c, int r) { return first + static_cast<uint32_t>(r * (columns + 1) + c); };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      AddFacingTriangle(mesh, at(c, r), at(c + 1, r), at(c + 1, r + 1));
      AddFacingTriangle(mesh, at(c, r), at(c + 1, r + 1), at(c, r + 1));
    }
  }
}

// A flat square face: `right` and `up` as seen from outside (along -normal).
void AddFace(Mesh& mesh, const glm::vec3& center, const glm::vec3& right, const glm::vec3& up,
             const glm::vec3& normal) {
  // `right` and `up` reach from the centre to the edges, so they are half the face's size.
  uint32_t bl = AddVertex(mesh, center - right - up, normal, {0, 0});
  uint32_t tl = AddVertex(mesh, center - right + up, normal, {0, 1});
  uint32_t tr = AddVertex(mesh, center + right + up, normal, {1, 1});
  uint32_t br = AddVertex(mesh, center + right - up, normal, {1, 0});
  AddFacingTriangle(mesh, bl, tl, tr);
  AddFacingTriangle(mesh, bl, tr, br);
}

void AddDisc(Mesh& mesh, float y, float radius, int segments, const glm::vec3& normal) {
  uint32_t centre = AddVertex(mesh, {0, y, 0}, normal, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
  // The rim's first vertex is repeated at the end, so the fan below needs no wrap-around: 3
  // segments give rim vertices 0 to 3 and the triangles 0-1, 1-2 and 2-3.
  for (int i = 0; i <= segments; ++i) {
    float a = kTwoPi * i / segments;
    glm::vec2 d(std::sin(a), std::cos(a));
    // Maps the rim onto the circle inscribed in the texture square, its centre at (0.5, 0.5).
    AddVertex(mesh, {d.x * radius, y, d.y * radius}, normal, glm::vec2(0.5f) + d * 0.5f);
  }
  for (int i = 0; i < segments; ++i) AddFacingTriangle(mesh, centre, first + i, first + i + 1);
}

MeshPtr Begin(const char* name) {
  auto mesh = std::make_shared<Mesh>(name);
  // AddFacingTriangle writes to the last sub-mesh, so one has to exist before any triangle is
  // added.
  mesh->subMeshes.emplace_back();
  return mesh;
}

MeshPtr Finish(MeshPtr mesh) {
  mesh->Changed();
  return mesh;
}

}  // namespace

namespace MeshShapes {

// Each face has its own four corners, 24 vertices in all, because neighbouring faces need
// different normals and texture coordinates at a shared corner.
MeshPtr Box(const glm::vec3& size) {
  auto mesh = Begin("Box");
  glm::vec3 h = size * 0.5f;
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // Seen from outside each face: its right and up directions.
  AddFace(*mesh, z * h.z, -x * h.x, y * h.y, z);    // back of the box (+z), seen from behind
  AddFace(*mesh, -z * h.z, x * h.x, y * h.y, -z);   // front (-z), seen by a camera looking +z
  AddFace(*mesh, x * h.x, z * h.z, y * h.y, x);     // right side
  AddFace(*mesh, -x * h.x, -z * h.z, y * h.y, -x);  // left side
  AddFace(*mesh, y * h.y, x * h.x, z * h.z, y);     // top, seen from above with +z up
  AddFace(*mesh, -y * h.y, x * h.x, -z * h.z, -y);  // bottom
  return Finish(mesh);
}

MeshPtr Plane(const glm::vec2& size, int subdivisions) {
  auto mesh = Begin("Plane");
  // Zero or negative subdivisions give a single square; 10 give 121 vertices and 200 triangles.
  int n = std::max(1, subdivisions);
  AddGrid(*mesh, n, n, [&](glm::vec2 uv, glm::vec3& p, glm::vec3& normal) {
    p = {(uv.x - 0.5f) * size.x, 0.0f, (uv.y - 0.5f) * size.y};
    normal = {0, 1, 0};
  });
  return Finish(mesh);
}

MeshPtr Quad(const glm::vec2& size) {
  auto mesh = Begin("Quad");
  AddFace(*mesh, glm::vec3(0.0f), {size.x * 0.5f, 0, 0}, {0, size.y * 0.5f, 0}, {0, 0, -1});
  return Finish(mesh);
}

MeshPtr Sphere(float radius, int segments, int rings) {
  auto mesh = Begin("Sphere");
  // Fewer than three segments or two rings would enclose no volume.
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  AddGrid(*mesh, segments, rings, [&](glm::vec2 uv, glm::vec3& p, glm::vec3& n) {
    float around = kTwoPi * uv.x;
    // The angle from straight up, running against v: v = 0 is the bottom pole, 0.5 the equator and
    // 1 the top.
    float down = glm::pi<float>() * (1.0f - uv.y);
    n = {std::sin(down) * std::sin(around), std::cos(down), std::sin(down) * std::cos(around)};
    p = n * radius;
  });
  return Finish(mesh);
}

MeshPtr Cylinder(float radius, float height, int segments) {
  auto mesh = Begin("Cylinder");
  segments = std::max(3, segments);
  float h = height * 0.5f;
  // One row is enough since the side is straight along y, and its normals stay level.
  AddGrid(*mesh, segments, 1, [&](glm::vec2 uv, glm::vec3& p, glm::vec3& n) {
    float a = kTwoPi * uv.x;
    n = {std::sin(a), 0, std::cos(a)};
    p = {n.x * radius, -h + uv.y * height, n.z * radius};
  });
  // The discs add rims of their own, so the edge between side and cap is shaded sharp.
  AddDisc(*mesh, h, radius, segments, {0, 1, 0});
  AddDisc(*mesh, -h, radius, segments, {0, -1, 0});
  return Finish(mesh);
}

MeshPtr Capsule(float radius, float height, int segments, int capRings) {
  auto mesh = Begin("Capsule");
  segments = std::max(3, segments);
  capRings = std::max(2, capRings);
  // A radius of 0.5 and height of 2 give half = 0.5, with the tips at 0.5 + 0.5 = 1 above and
  // below the origin. A height under twice the radius gives 0, which leaves a sphere.
  float half = std::max(height * 0.5f - radius, 0.0f);  // half the straight part
  // Rows: bottom cap (capRings), the straight part (1), top cap (capRings). The texture
  // runs up the caps by their angle, each cap over 8/17 of it and the straight part over
  // the 1/17 between (the rows of a capsule of eight rings a cap), so a capsule of any
  // number of rings wears its texture in the same places.
  constexpr float kCapShare = 8.0f / 17.0f;
  int rows = capRings * 2 + 1;
  AddGrid(*mesh, segments, rows, [&](glm::vec2& uv, glm::vec3& p, glm::vec3& n) {
    // Recovers the whole row number from v; rounding absorbs the error of the float division in
    // AddGrid.
    int row = static_cast<int>(std::lround(uv.y * rows));
    float around = kTwoPi * uv.x;
    float down;  // angle from straight up
    float shift;
    // Both caps have a row at their equator, capRings and capRings + 1, and the quads between
    // those two rows are the straight part. With 8 rings, row 8 gets v = 8/17 and row 9 gets 9/17,
    // both at a quarter turn from straight up.
    if (row <= capRings) {
      down = glm::pi<float>() - glm::half_pi<float>() * row / capRings;
      shift = -half;
      uv.y = kCapShare * row / capRings;
    } else {
      down = glm::half_pi<float>() * (1.0f - static_cast<float>(row - capRings - 1) / capRings);
      shift = half;
      uv.y = 1.0f - kCapShare + kCapShare * (row - capRings - 1) / capRings;
    }
    n = {std::sin(down) * std::sin(around), std::cos(down), std::sin(down) * std::cos(around)};
    p = n * radius + glm::vec3(0, shift, 0);
  });
  return Finish(mesh);
}

MeshPtr Cone(float radius, float height, int segments) {
  auto mesh = Begin("Cone");
  segments = std::max(3, segments);
  // The rise of the side's normal: (1, radius / height) is at right angles to the slant (-radius,
  // height). The lower limit keeps a height of zero from dividing by zero.
  float slope = radius / std::max(height, 1e-6f);
  // Each side face gets its own tip vertex so the shading follows the slant.
  for (int i = 0; i < segments; ++i) {
    // The tip takes its normal and u from the middle angle `am`, while the base corners use their
    // own angles and so match the neighbouring faces' normals.
    float a0 = kTwoPi * i / segments, a1 = kTwoPi * (i + 1) / segments, am = (a0 + a1) * 0.5f;
    auto normalAt = [&](float a) { return glm::normalize(glm::vec3(std::sin(a), slope, std::cos(a))); };
    uint32_t b0 = AddVertex(*mesh, {std::sin(a0) * radius, 0, std::cos(a0) * radius}, normalAt(a0),
                            {static_cast<float>(i) / segments, 0});
    uint32_t b1 = AddVertex(*mesh, {std::sin(a1) * radius, 0, std::cos(a1) * radius}, normalAt(a1),
                            {static_cast<float>(i + 1) / segments, 0});
    uint32_t tip = AddVertex(*mesh, {0, height, 0}, normalAt(am), {(i + 0.5f) / segments, 1});
    AddFacingTriangle(*mesh, b0, b1, tip);
  }
  AddDisc(*mesh, 0.0f, radius, segments, {0, -1, 0});
  return Finish(mesh);
}

MeshPtr Torus(float radius, float tubeRadius, int segments, int sides) {
  auto mesh = Begin("Torus");
  segments = std::max(3, segments);
  sides = std::max(3, sides);
  AddGrid(*mesh, segments, sides, [&](glm::vec2 uv, glm::vec3& p, glm::vec3& n) {
    float around = kTwoPi * uv.x, tube = kTwoPi * uv.y;
    glm::vec3 out(std::sin(around), 0, std::cos(around));
    // v goes round the tube from its outermost line over the top: with radius 1 and tube radius
    // 0.25, v = 0 lies 1.25 from the axis and v = 0.5 lies 0.75 from it.
    n = out * std::cos(tube) + glm::vec3(0, std::sin(tube), 0);
    p = out * radius + n * tubeRadius;
  });
  return Finish(mesh);
}

MeshPtr Ribbon(const RibbonOptions& options) {
  auto mesh = Begin("Ribbon");
  const auto& pts = options.points;
  size_t count = pts.size();
  // Fewer than two points have no direction to follow, so the result is a mesh with one empty
  // sub-mesh.
  if (count < 2) return Finish(mesh);
  auto widthAt = [&](size_t i) {
    if (options.widths.empty()) return 1.0f;
    // A list that doesn't match the number of points counts as one width for all, taken from its
    // first entry.
    return options.widths.size() == count ? options.widths[i] : options.widths.front();
  };
  auto upAt = [&](size_t i) {
    return options.ups.size() == count ? glm::normalize(options.ups[i]) : glm::vec3(0, 1, 0);
  };
  // The direction from the previous point to the next, which smooths corners. An open strip's ends
  // use their one neighbour, a closed strip wraps round, and coinciding neighbours fall back to
  // +z.
  auto tangentAt = [&](size_t i) {
    glm::vec3 ahead = (i + 1 < count) ? pts[i + 1] : (options.closed ? pts[0] : pts[i]);
    glm::vec3 behind = (i > 0) ? pts[i - 1] : (options.closed ? pts[count - 1] : pts[i]);
    glm::vec3 d = ahead - behind;
    return glm::length(d) > 1e-6f ? glm::normalize(d) : glm::vec3(0, 0, 1);
  };
  float uvLength = options.uvLength > 0 ? options.uvLength : 1.0f;
  float travelled = 0.0f;
  // The repeated row has the first row's position but a v grown by the whole loop, so the texture
  // doesn't run backwards over the closing quad. Four closed points give 5 rows and 4 quads.
  size_t rows = options.closed ? count + 1 : count;  // a closed strip repeats its first row
  for (size_t row = 0; row < rows; ++row) {
    size_t i = row % count;
    if (row > 0) travelled += glm::distance(pts[(row - 1) % count], pts[i]);
    glm::vec3 up = upAt(i);
    glm::vec3 right = glm::cross(up, tangentAt(i));
    // Where the curve runs along `up` the cross product vanishes, and world x stands in for it.
    right = glm::length(right) > 1e-6f ? glm::normalize(right) : glm::vec3(1, 0, 0);
    float half = widthAt(i) * 0.5f;
    float v = travelled / uvLength;
    AddVertex(*mesh, pts[i] - right * half, up, {0.0f, v});
    AddVertex(*mesh, pts[i] + right * half, up, {1.0f, v});
  }
  // Row r owns vertices 2r and 2r + 1, which holds because the ribbon is the first thing in its
  // mesh.
  for (uint32_t row = 0; row + 1 < rows; ++row) {
    uint32_t l0 = row * 2, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    AddFacingTriangle(*mesh, l0, r0, r1);
    AddFacingTriangle(*mesh, l0, r1, l1);
  }
  return Finish(mesh);
}

}  // namespace MeshShapes
}  // namespace engine
