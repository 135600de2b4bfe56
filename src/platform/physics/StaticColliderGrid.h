#pragma once
#include <cstdint>
#include <vector>

#include <LinearMath/btAlignedObjectArray.h>
#include <LinearMath/btVector3.h>

class btCollisionObject;

// Internal to the physics module: where the still colliders are, for rays.
namespace engine {

class RayQuery;
class RigidBody;

// The world's static solid colliders sorted into square cells across the ground (x and
// z). A short ray, or a small box, finds what it could meet by looking at the few cells
// under it instead of walking the broadphase's trees from their roots. Static triangle
// meshes (the road, its kerbs, the barriers) are held as their triangles in world space,
// so a ray meets them with one exact test per triangle under it; other static colliders
// are held whole, by the bounds the broadphase holds for them. Those that cover most of
// the world (a terrain) are kept apart and offered to every query.
class StaticColliderGrid {
 public:
  // Sorts the static solid objects among these; bodies and triggers are left out.
  void Build(const btAlignedObjectArray<btCollisionObject*>& objects);
  // Whether a query over this box looks at few enough cells to be worth it.
  bool Covers(const btVector3& min, const btVector3& max) const;
  // Appends the static objects held whole whose bounds may overlap the box in x and z,
  // each once. The box must be covered.
  void Gather(const btVector3& min, const btVector3& max, std::vector<const btCollisionObject*>& into) const;
  // Meets the ray from..to with the static meshes' triangles under it, as the query's own
  // mesh test would: the query keeps the closest hit. The ray's box must be covered.
  void MeetTriangles(RayQuery& query, const btVector3& from, const btVector3& to, uint32_t layerMask) const;
  // Whether any triangle the cells under the box hold lies on a layer of the mask. A ray of
  // that mask within the box can meet no mesh when none does. The box must be covered.
  bool HoldsTriangles(const btVector3& min, const btVector3& max, uint32_t layerMask) const;
  // Whether the ray from..to surely passes the object without meeting it. Only a height
  // field (a terrain) can say so: the ray stays clear of the plane of each of its triangles
  // under the ray, by more than the library's test could be off by. A wheel's ray ending on
  // the road above the ground is told at a look, instead of walking the field's cells.
  bool SurelyMisses(const btCollisionObject& object, const btVector3& from, const btVector3& to) const;

 private:
  struct CellRange {
    int x0, z0, x1, z1;
    int count() const { return x1 < x0 ? 0 : (x1 - x0 + 1) * (z1 - z0 + 1); }
  };
  struct Cells {
    std::vector<uint32_t> start;  // one offset per cell into items, and one past the end
    std::vector<uint32_t> items;
    mutable std::vector<uint32_t> seen;  // per item: the query that last took it
  };
  struct Triangle {
    btVector3 a, b, c;
    btVector3 normal;  // (b - a) x (c - a), not normalised
    btScalar plane;    // a . normal
    btVector3 min, max;
    const btCollisionObject* object;
    int index;  // the triangle's number within its mesh
  };

  // A height field's corners in world space, row by row (z), as the library's shape has them.
  struct Field {
    const btCollisionObject* object;
    int columns, rows;
    btVector3 origin;             // the first corner
    btScalar perStepX, perStepZ;  // 1 / the distance from one corner to the next
    std::vector<btVector3> corners;
    std::vector<btScalar> quadTops;  // the highest corner of each quad, row by row
  };

  CellRange CellsOf(const btVector3& min, const btVector3& max) const;
  bool Beside(const btVector3& min, const btVector3& max) const;
  bool AddTriangles(const btCollisionObject& object, std::vector<CellRange>& ranges);
  void Fill(Cells& cells, const std::vector<CellRange>& ranges, size_t itemCount) const;
  void SortByTop(Cells& cells) const;
  void NoteTriangleLayers();
  void AddField(const btCollisionObject& object);
  bool QuadClear(const Field& field, int x, int z, const btVector3& from, const btVector3& to) const;
  uint32_t NextQuery() const;
  // Calls take(item) once for each item in the cells of the range, leaving a cell early
  // when take returns false.
  template <class Take>
  void Visit(const Cells& cells, const CellRange& range, Take take) const;

  float cellSize_ = 8.0f;
  float perCell_ = 1.0f / 8.0f;
  float originX_ = 0, originZ_ = 0;
  int columns_ = 0, rows_ = 0;
  std::vector<const btCollisionObject*> objects_;     // held whole
  std::vector<const btCollisionObject*> everywhere_;  // too large for the cells
  std::vector<Triangle> triangles_;
  Cells objectCells_;
  Cells triangleCells_;
  std::vector<uint32_t> triangleLayers_;  // per cell: one bit for each layer its triangles lie on
  std::vector<Field> fields_;
  mutable uint32_t query_ = 0;
};

}  // namespace engine
