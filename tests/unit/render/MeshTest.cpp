#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

#include "RenderFixture.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshShapes.h"

namespace moltarra::testing {
namespace {

using engine::Mesh;
using engine::MeshPtr;
namespace shapes = engine::MeshShapes;

struct ShapeCase {
  const char* name;
  std::function<MeshPtr()> make;
  glm::vec3 centre;  // a point inside: every face must turn away from it
  glm::vec3 size;    // of the bounds
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, FacesTurnOutwardsWithUnitNormalsAndTheirSize) {
  const ShapeCase& c = GetParam();
  MeshPtr mesh = c.make();
  ASSERT_EQ(mesh->subMeshCount(), 1);
  ASSERT_GT(mesh->triangleCount(), 0);
  ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
  ASSERT_EQ(mesh->uvs.size(), mesh->vertices.size());
  const auto& v = mesh->vertices;
  const auto& indices = mesh->subMeshes[0].indices;
  for (size_t i = 0; i < indices.size(); i += 3) {
    glm::vec3 a = v[indices[i]], b = v[indices[i + 1]], d = v[indices[i + 2]];
    glm::vec3 face = glm::cross(b - a, d - a);
    glm::vec3 out = (a + b + d) / 3.0f - c.centre;
    ASSERT_GT(glm::dot(face, out), 0.0f) << c.name << " triangle " << i / 3 << " faces inwards";
  }
  for (const auto& n : mesh->normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f) << c.name;
  glm::vec3 size = mesh->bounds().size();
  EXPECT_NEAR(size.x, c.size.x, 1e-3f) << c.name;
  EXPECT_NEAR(size.y, c.size.y, 1e-3f) << c.name;
  EXPECT_NEAR(size.z, c.size.z, 1e-3f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(ShapeCase{"Box",
                                [] {
                                  return shapes::Box({1, 2, 3});
                                },
                                {0, 0, 0},
                                {1, 2, 3}},
                      ShapeCase{"Sphere", [] { return shapes::Sphere(0.5f); }, {0, 0, 0}, {1, 1, 1}},
                      ShapeCase{"Cylinder", [] { return shapes::Cylinder(0.5f, 2.0f); }, {0, 0, 0}, {1, 2, 1}},
                      ShapeCase{"Capsule", [] { return shapes::Capsule(0.5f, 3.0f); }, {0, 0, 0}, {1, 3, 1}},
                      ShapeCase{"Cone", [] { return shapes::Cone(1.0f, 2.0f); }, {0, 0.5f, 0}, {2, 2, 2}},
                      // Flat shapes: the "inside" is a point behind the face.
                      ShapeCase{"Plane",
                                [] {
                                  return shapes::Plane({4, 6}, 3);
                                },
                                {0, -1, 0},
                                {4, 0, 6}},
                      ShapeCase{"Quad",
                                [] {
                                  return shapes::Quad({2, 1});
                                },
                                {0, 0, 1},
                                {2, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The ring's tube has no single inside point: faces turn away from the ring's centre line.
TEST(MeshShapes, TorusWrapsItsRing) {
  MeshPtr torus = shapes::Torus(1.0f, 0.25f);
  auto ringPoint = [](glm::vec3 p) {
    glm::vec2 d = glm::normalize(glm::vec2(p.x, p.z));
    return glm::vec3(d.x, 0, d.y);
  };
  for (const auto& p : torus->vertices) EXPECT_NEAR(glm::distance(p, ringPoint(p)), 0.25f, 1e-4f);
  const auto& v = torus->vertices;
  const auto& idx = torus->subMeshes[0].indices;
  for (size_t i = 0; i < idx.size(); i += 3) {
    glm::vec3 mid = (v[idx[i]] + v[idx[i + 1]] + v[idx[i + 2]]) / 3.0f;
    glm::vec3 face = glm::cross(v[idx[i + 1]] - v[idx[i]], v[idx[i + 2]] - v[idx[i]]);
    ASSERT_GT(glm::dot(face, mid - ringPoint(mid)), 0.0f) << "triangle " << i / 3;
  }
  EXPECT_NEAR(torus->bounds().size().x, 2.5f, 1e-3f);
}

// A capsule wears its texture in the same places whatever its rings: each vertex of one with
// two rings a cap (45 degrees apart) lies where one of a capsule of eight rings does, with its
// texture coordinate. Fewer rings must not move a rider's stripes.
TEST(MeshShapes, CapsuleTextureStaysPutWithFewerRings) {
  MeshPtr fine = shapes::Capsule(0.3f, 1.4f, 12, 8), few = shapes::Capsule(0.3f, 1.4f, 12, 2);
  ASSERT_LT(few->triangleCount(), fine->triangleCount() / 3);
  int matched = 0;
  for (size_t i = 0; i < few->vertices.size(); ++i) {
    for (size_t j = 0; j < fine->vertices.size(); ++j) {
      if (glm::distance(few->vertices[i], fine->vertices[j]) > 1e-5f) continue;
      if (glm::distance(few->normals[i], fine->normals[j]) > 1e-4f) continue;
      if (glm::distance(few->uvs[i].x, fine->uvs[j].x) > 1e-5f) continue;  // the seam's two columns
      EXPECT_NEAR(few->uvs[i].y, fine->uvs[j].y, 1e-5f) << "vertex " << i;
      ++matched;
      break;
    }
  }
  EXPECT_EQ(matched, static_cast<int>(few->vertices.size()));
}

TEST(MeshShapes, RibbonLiesAlongItsCurveFacingUp) {
  engine::RibbonOptions road;
  road.points = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
  road.widths = {4.0f};
  road.uvLength = 5.0f;
  MeshPtr mesh = shapes::Ribbon(road);
  ASSERT_EQ(mesh->vertices.size(), 6u);
  // Travelling +z, the right edge is at +x.
  EXPECT_NEAR(mesh->vertices[0].x, -2.0f, 1e-5f);
  EXPECT_NEAR(mesh->vertices[1].x, 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(mesh->uvs[0].x, 0.0f);
  EXPECT_FLOAT_EQ(mesh->uvs[1].x, 1.0f);
  EXPECT_FLOAT_EQ(mesh->uvs[2].y, 2.0f);  // 10 m at 5 m per repeat
  EXPECT_FLOAT_EQ(mesh->uvs[4].y, 4.0f);
  const auto& idx = mesh->subMeshes[0].indices;
  for (size_t i = 0; i < idx.size(); i += 3) {
    const auto& v = mesh->vertices;
    EXPECT_GT(glm::cross(v[idx[i + 1]] - v[idx[i]], v[idx[i + 2]] - v[idx[i]]).y, 0.0f);
  }
  // The corner's edge points sit off the centre line along the bisector.
  EXPECT_NEAR(glm::distance(mesh->vertices[2], mesh->vertices[3]), 4.0f, 1e-4f);
}

TEST(MeshShapes, ClosedRibbonJoinsItsEnds) {
  engine::RibbonOptions loop;
  loop.points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  loop.closed = true;
  loop.widths = {1, 2, 3, 4};
  MeshPtr mesh = shapes::Ribbon(loop);
  ASSERT_EQ(mesh->vertices.size(), 10u);  // the first row again at the end
  EXPECT_EQ(mesh->vertices[8], mesh->vertices[0]);
  EXPECT_FLOAT_EQ(mesh->uvs[8].y, 40.0f);
  EXPECT_EQ(mesh->triangleCount(), 8);
  EXPECT_NEAR(glm::distance(mesh->vertices[6], mesh->vertices[7]), 4.0f, 1e-4f);
}

TEST(Mesh, SubMeshOfTriangleCountsThroughTheSubMeshesInOrder) {
  Mesh mesh;
  mesh.vertices.assign(3, glm::vec3(0.0f));
  mesh.subMeshes.resize(3);
  mesh.subMeshes[0].indices.assign(6, 0);  // triangles 0, 1
  // sub-mesh 1 is empty
  mesh.subMeshes[2].indices.assign(9, 0);  // triangles 2, 3, 4
  struct Case {
    int triangle, subMesh;
  };
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{4, 2}, Case{5, -1}, Case{-1, -1}}) {
    EXPECT_EQ(mesh.SubMeshOfTriangle(c.triangle), c.subMesh) << "triangle " << c.triangle;
  }
}

TEST(Mesh, AppendKeepsSubMeshesApartAndMovesTheGeometry) {
  Mesh body;
  body.Append(*shapes::Box(), glm::mat4(1.0f));
  glm::mat4 up = glm::mat4(1.0f);
  up[3] = glm::vec4(0, 5, 0, 1);
  body.Append(*shapes::Sphere(), up);
  ASSERT_EQ(body.subMeshCount(), 2);
  EXPECT_NEAR(body.bounds().max.y, 5.5f, 1e-4f);
  uint32_t firstSphereVertex = static_cast<uint32_t>(shapes::Box()->vertices.size());
  for (uint32_t index : body.subMeshes[1].indices) EXPECT_GE(index, firstSphereVertex);
}

// Each sub-mesh has the box of its own triangles' corners, so a long mesh made in parts is
// culled part by part; indices past the vertices count for nothing, and a sub-mesh the mesh
// does not have gives the whole mesh's box.
TEST(Mesh, SubMeshBoundsHoldOnlyTheirOwnTriangles) {
  Mesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {10, 2, 10}, {11, 2, 10}, {10, 3, 11}, {-50, 0, 0}};
  mesh.subMeshes.resize(3);
  mesh.subMeshes[0].indices = {0, 1, 2};
  mesh.subMeshes[1].indices = {3, 4, 5, 3, 5, 99};  // 99: no such vertex
  // sub-mesh 2 is empty; vertex 6 belongs to no triangle
  mesh.Changed();
  struct Case {
    int subMesh;
    glm::vec3 min, max;
  };
  for (Case c : {Case{0, {0, 0, 0}, {1, 0, 1}}, Case{1, {10, 2, 10}, {11, 3, 11}}, Case{-1, {-50, 0, 0}, {11, 3, 11}},
                 Case{3, {-50, 0, 0}, {11, 3, 11}}}) {
    SCOPED_TRACE(::testing::Message() << "sub-mesh " << c.subMesh);
    const engine::Bounds& box = mesh.subMeshBounds(c.subMesh);
    EXPECT_EQ(box.min, c.min);
    EXPECT_EQ(box.max, c.max);
  }
  EXPECT_TRUE(mesh.subMeshBounds(2).empty());
  Mesh copy(mesh);
  EXPECT_EQ(copy.subMeshBounds(1).max, glm::vec3(11, 3, 11));
  mesh.vertices[4] = {20, 2, 10};
  mesh.Changed();
  EXPECT_EQ(mesh.subMeshBounds(1).max, glm::vec3(20, 3, 11));
}

class MeshFileTest : public RenderFixture {};

TEST_F(MeshFileTest, LoadsShapesAndFilesByName) {
  WriteFile("meshes/Ramp.json", R"({"vertices": [[0,0,0],[0,1,1],[1,0,0],[1,1,1]],
                                     "subMeshes": [[0,1,2], [2,1,3]]})");
  MeshPtr ramp = Mesh::Load("Ramp");
  ASSERT_TRUE(ramp);
  EXPECT_EQ(ramp->subMeshCount(), 2);
  ASSERT_EQ(ramp->normals.size(), 4u);  // made from the faces when the file has none
  EXPECT_GT(ramp->normals[0].y, 0.5f);
  EXPECT_EQ(Mesh::Load("meshes/Ramp"), ramp);
  EXPECT_EQ(Mesh::Load("Cube")->bounds().size(), glm::vec3(1.0f));

  std::string error;
  MeshPtr shape = Mesh::FromJson(engine::Json::parse(R"({"shape": "Cylinder", "radius": 2, "height": 1})"), error);
  ASSERT_TRUE(shape) << error;
  EXPECT_NEAR(shape->bounds().size().x, 4.0f, 1e-4f);
}

TEST_F(MeshFileTest, BadFilesAreRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  for (Case c :
       {Case{R"({"vertices": [[0,0,0]], "subMeshes": [[0,0,5]]})", "not a vertex"},
        Case{R"({"vertices": [[0,0,0]], "subMeshes": [[0,0]]})", "triples"},
        Case{R"({"vertices": [[0,0]], "subMeshes": []})", "arrays of 3"},
        Case{R"({"shape": "Dodecahedron"})", "unknown shape"},
        Case{R"({"vertices": [[0,0,0]], "subMeshes": [[0,0,-1]]})", "index -1 is not a vertex"},
        Case{R"({"vertices": [[0,0,0]], "subMeshes": [[0,0,4294967296]]})", "not a vertex"},
        Case{R"({"vertices": [[0,0,1e39]], "subMeshes": []})", "\"vertices\": the number 1e+39 is out of range"},
        Case{R"({"vertices": [[0,0,0]], "uvs": [[0,"a"]], "subMeshes": []})", "\"uvs\": expected a number"},
        Case{R"({"shape": "Sphere", "segments": 2000000000})", "\"segments\" is 2000000000; at most 1024"},
        Case{R"({"shape": "Plane", "subdivisions": 1025})", "\"subdivisions\" is 1025; at most 1024"},
        Case{R"({"shape": "Torus", "sides": 99999999999})", "\"sides\": the number 99999999999 is out of range"},
        Case{R"({"shape": "Cylinder", "segments": 2.5})", "\"segments\": expected an integer"},
        Case{R"({"shape": "Box", "size": [1, 1e300, 1]})", "\"size\": the number 1e+300 is out of range"},
        Case{R"({"shape": "Cone", "radius": "wide"})", "\"radius\": expected a number, found string"},
        Case{R"({"shape": "Ribbon", "points": [[0,0,0],[1,0,0]], "widths": [1, 1e40]})", "\"widths\": the number"},
        Case{R"({"shape": "Ribbon", "points": [[0,0,0],[1,0,0]], "closed": "yes"})",
             "\"closed\" is not true or false"}}) {
    std::string error;
    EXPECT_FALSE(Mesh::FromJson(engine::Json::parse(c.json), error)) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_FALSE(Mesh::Load("NoSuchMesh"));
}

// Round shapes carry coarser versions for when they cover few pixels, each coarser than the
// one before: fewer triangles, the same parts and about the same size (the coarsest one
// within its outline error). Editing the geometry drops them.
TEST_F(MeshFileTest, RoundShapesHaveCoarserVersionsOfAboutTheSameSize) {
  for (const char* json : {R"({"shape": "Sphere", "radius": 0.4, "segments": 12, "rings": 8})",
                           R"({"shape": "Cylinder", "radius": 0.3, "height": 1.5})",
                           R"({"shape": "Capsule", "radius": 0.2, "height": 1.2, "segments": 16})",
                           R"({"shape": "Cone", "radius": 0.5, "height": 2})",
                           R"({"shape": "Torus", "radius": 0.3, "tubeRadius": 0.08, "segments": 20, "sides": 14})"}) {
    SCOPED_TRACE(json);
    std::string error;
    MeshPtr shape = Mesh::FromJson(engine::Json::parse(json), error);
    ASSERT_TRUE(shape) << error;
    const glm::vec3 size = shape->bounds().size();
    int levels = 0;
    for (const Mesh* finer = shape.get(); finer->coarser; finer = finer->coarser.get(), ++levels) {
      SCOPED_TRACE(levels);
      const Mesh& coarse = *finer->coarser;
      EXPECT_LT(coarse.triangleCount(), finer->triangleCount());
      EXPECT_EQ(coarse.subMeshCount(), shape->subMeshCount());
      const glm::vec3 coarseSize = coarse.bounds().size();
      const float within = levels == 0 ? 0.1f : 0.15f;
      for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(coarseSize[axis], size[axis], within * size[axis]) << axis;
    }
    EXPECT_EQ(levels, 2);
    shape->vertices[0] += glm::vec3(1.0f);
    shape->Changed();
    EXPECT_FALSE(shape->coarser);
  }
  std::string error;
  EXPECT_FALSE(Mesh::FromJson(engine::Json::parse(R"({"shape": "Box"})"), error)->coarser);
  // Too few segments to lose any: the detailed shape alone, or one coarser version.
  MeshPtr plain = Mesh::FromJson(engine::Json::parse(R"({"shape": "Cylinder", "segments": 6})"), error);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->coarser);
  MeshPtr few = Mesh::FromJson(engine::Json::parse(R"({"shape": "Cylinder", "segments": 8})"), error);
  ASSERT_TRUE(few && few->coarser);
  EXPECT_FALSE(few->coarser->coarser);
}

}  // namespace
}  // namespace moltarra::testing
