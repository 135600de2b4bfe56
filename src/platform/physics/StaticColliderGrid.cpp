/*
 * Sorts static, non-trigger colliders into cells over x and z, so that a ray or box is checked
 * against the few things near it. Build sizes the grid from the broadphase's bounds and then files
 * meshes as triangles and other shapes whole; queries turn a box into a cell range and walk it
 * with Visit. Terrain corners are copied as well, to rule out rays that stay clear of the surface.
 * Objects are held by bare pointer and bounds are copied, so Build has to run again when the
 * statics change. Queries are const but share a counter and seen marks, so they must not overlap
 * across threads.
 */
#include "platform/physics/StaticColliderGrid.h"

#include <btBulletCollisionCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/RayQuery.h"
#include "platform/physics/TerrainCollider.h"

namespace engine {

namespace {

// A collider or triangle over more cells than this is not sorted into them.
constexpr int kEverywhereCells = 256;
// A query over more cells than this walks the broadphase instead.
constexpr int kMostQueryCells = 64;
// The grid never holds more cells than this; a larger world gets larger cells.
constexpr double kMostCells = 1 << 20;
// The cell edge Build starts from and doubles until the grid fits within kMostCells.
constexpr float kSmallestCell = 4.0f;
constexpr float kEdgeSlack = 0.001f;
// A ray this far from a height field triangle's plane at both ends surely does not cross it,
// however the library's own test rounds; and a field's corners lie on their grid to well
// within this across the ground.
constexpr btScalar kFieldClearance = 0.005f;

// Reads the box from the object's leaf in the broadphase tree. The cast holds only while the
// world's broadphase is a btDbvtBroadphase; an object that is not in it has no handle and yields
// false.
bool BoundsOf(const btCollisionObject& object, btVector3& min, btVector3& max) {
  const auto* proxy = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle());
  if (!proxy || !proxy->leaf) return false;
  min = proxy->leaf->volume.Mins();
  max = proxy->leaf->volume.Maxs();
  return true;
}

// Every triangle of a mesh shape, in the shape's own space (its scale applied).
class TriangleCollector final : public btInternalTriangleIndexCallback {
 public:
  struct Local {
    btVector3 corners[3];
    int index;
  };
  // The corners are copied out because the library reuses its array for the next triangle.
  void internalProcessTriangleIndex(btVector3* triangle, int, int triangleIndex) override {
    triangles.push_back({{triangle[0], triangle[1], triangle[2]}, triangleIndex});
  }
  std::vector<Local> triangles;
};

}  // namespace

void StaticColliderGrid::Build(const btAlignedObjectArray<btCollisionObject*>& objects) {
  objects_.clear();
  everywhere_.clear();
  triangles_.clear();
  fields_.clear();
  columns_ = rows_ = 0;
  std::vector<const btCollisionObject*> statics;
  // Starting inside out, the bounds take the first box whole and grow from there.
  btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  btVector3 high = -low;
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject* object = objects[i];
    const PhysicsProxy* proxy = ProxyOf(object);
    btVector3 min, max;
    if (!proxy || proxy->trigger() || proxy->moving() || !BoundsOf(*object, min, max)) continue;
    statics.push_back(object);
    low.setMin(min);
    high.setMax(max);
  }
  if (!statics.empty()) {
    double width = std::max<double>(high.x() - low.x(), 0), depth = std::max<double>(high.z() - low.z(), 0);
    // A world 10000 by 10000 needs 2501 x 2501 cells at 4 and 1251 x 1251 at 8, both over the
    // limit, and settles at 16 with 626 x 626. The sum is done in double so that a huge world
    // cannot overflow an integer.
    cellSize_ = kSmallestCell;
    while ((width / cellSize_ + 1) * (depth / cellSize_ + 1) > kMostCells) cellSize_ *= 2;
    perCell_ = 1.0f / cellSize_;
    originX_ = low.x();
    originZ_ = low.z();
    // The extra column takes what lies on the far edge: a width of 8 with cells of 4 gives three
    // columns, and a point at 8 falls in the third.
    columns_ = static_cast<int>(width / cellSize_) + 1;
    rows_ = static_cast<int>(depth / cellSize_) + 1;
  }
  // Each list runs parallel to its items: range i belongs to objects_[i] or triangles_[i]. Fill
  // stores that index in the cells, so both must grow and shrink together.
  std::vector<CellRange> objectRanges, triangleRanges;
  for (const btCollisionObject* object : statics) {
    if (AddTriangles(*object, triangleRanges)) continue;
    // A held field does not replace the object: the terrain is still filed below and gathered like
    // the others, and the field only serves SurelyMisses.
    AddField(*object);
    btVector3 min, max;
    BoundsOf(*object, min, max);
    CellRange range = CellsOf(min, max);
    // 16 x 16 cells are still sorted in; 17 x 16 go to the list offered to every query.
    if (range.count() > kEverywhereCells) {
      everywhere_.push_back(object);
      continue;
    }
    objects_.push_back(object);
    objectRanges.push_back(range);
  }
  Fill(objectCells_, objectRanges, objects_.size());
  Fill(triangleCells_, triangleRanges, triangles_.size());
  SortByTop(triangleCells_);
  NoteTriangleLayers();
  // Fill has just zeroed the seen marks, and NextQuery hands out 1 first, so no item starts out as
  // already taken.
  query_ = 0;
}

void StaticColliderGrid::NoteTriangleLayers() {
  // With no offsets at all, size() - 1 would wrap round to a huge count.
  triangleLayers_.assign(triangleCells_.start.empty() ? 0 : triangleCells_.start.size() - 1, 0);
  for (size_t c = 0; c < triangleLayers_.size(); ++c) {
    for (uint32_t k = triangleCells_.start[c]; k < triangleCells_.start[c + 1]; ++k) {
      const PhysicsProxy* proxy = ProxyOf(triangles_[triangleCells_.items[k]].object);
      // Layer 3 sets the bit of value 8. A layer outside 0 to 31 has no bit, and shifting by it
      // would be undefined.
      if (proxy && proxy->layer >= 0 && proxy->layer < 32) triangleLayers_[c] |= 1u << proxy->layer;
    }
  }
}

bool StaticColliderGrid::HoldsTriangles(const btVector3& min, const btVector3& max, uint32_t layerMask) const {
  // This has to come before any indexing: CellsOf clamps an outside box onto the edge cells, and
  // an empty grid has no cells to read.
  if (Beside(min, max)) return false;
  CellRange range = CellsOf(min, max);
  for (int z = range.z0; z <= range.z1; ++z) {
    for (int x = range.x0; x <= range.x1; ++x) {
      // The answer is per cell, so true may come from a triangle outside the box; only false is
      // certain.
      if (triangleLayers_[static_cast<size_t>(z) * columns_ + x] & layerMask) return true;
    }
  }
  return false;
}

// A static triangle mesh goes in as its triangles, unless one of them is too large for
// the cells; then the mesh is held whole.
bool StaticColliderGrid::AddTriangles(const btCollisionObject& object, std::vector<CellRange>& ranges) {
  const btCollisionShape* shape = object.getCollisionShape();
  if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return false;
  const auto* mesh = static_cast<const btBvhTriangleMeshShape*>(shape);
  TriangleCollector collector;
  btVector3 far(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  mesh->getMeshInterface()->InternalProcessAllTriangles(&collector, -far, far);
  const btTransform& place = object.getWorldTransform();
  // Remembers where this mesh begins in both lists, so that a mesh given up halfway can be taken
  // out again.
  size_t firstTriangle = triangles_.size(), firstRange = ranges.size();
  for (const auto& local : collector.triangles) {
    Triangle triangle;
    triangle.a = place * local.corners[0];
    triangle.b = place * local.corners[1];
    triangle.c = place * local.corners[2];
    // Left at its full length, twice the triangle's area; MeetTriangles scales its tolerance by
    // the squared length to match.
    triangle.normal = (triangle.b - triangle.a).cross(triangle.c - triangle.a);
    triangle.plane = triangle.a.dot(triangle.normal);
    triangle.min = triangle.max = triangle.a;
    triangle.min.setMin(triangle.b);
    triangle.min.setMin(triangle.c);
    triangle.max.setMax(triangle.b);
    triangle.max.setMax(triangle.c);
    // The library's test counts hits a hair outside a triangle's edges.
    triangle.min -= btVector3(kEdgeSlack, kEdgeSlack, kEdgeSlack);
    triangle.max += btVector3(kEdgeSlack, kEdgeSlack, kEdgeSlack);
    triangle.object = &object;
    triangle.index = local.index;
    CellRange range = CellsOf(triangle.min, triangle.max);
    if (range.count() > kEverywhereCells) {
      // Takes back the triangles already added, since the caller now holds the mesh whole and a
      // ray would otherwise meet it in both forms.
      triangles_.resize(firstTriangle);
      ranges.resize(firstRange);
      return false;
    }
    triangles_.push_back(triangle);
    ranges.push_back(range);
  }
  return true;
}

// A terrain's corners, read from the library's own shape, so that a ray's clearance is judged
// on the very surface its test meets. Only a field that is not turned is held.
void StaticColliderGrid::AddField(const btCollisionObject& object) {
  const btCollisionShape* shape = object.getCollisionShape();
  const PhysicsProxy* proxy = ProxyOf(&object);
  const auto* terrain = proxy ? dynamic_cast<const TerrainCollider*>(proxy->collider) : nullptr;
  if (shape->getShapeType() != TERRAIN_SHAPE_PROXYTYPE || !terrain || terrain->resolution() < 2) return;
  const btTransform& place = object.getWorldTransform();
  // Without a turn the corners line up with the world's x and z, so a quad is found by one
  // division per axis. A field left out here merely gets false from SurelyMisses.
  if (!(place.getBasis() == btMatrix3x3::getIdentity())) return;
  const auto* field = static_cast<const btHeightfieldTerrainShape*>(shape);
  Field held{&object, terrain->resolution(), terrain->resolution(), {}, 0, 0, {}, {}};
  held.corners.resize(static_cast<size_t>(held.columns) * held.rows);
  for (int z = 0; z < held.rows; ++z) {
    for (int x = 0; x < held.columns; ++x) {
      btVector3 local;
      // The library returns the corner scaled and centred on the shape's origin, so only the
      // object's transform is left to apply.
      field->getVertex(x, z, local);
      held.corners[static_cast<size_t>(z) * held.columns + x] = place * local;
    }
  }
  held.origin = held.corners[0];
  btScalar stepX = held.corners[1].x() - held.origin.x();
  btScalar stepZ = held.corners[held.columns].z() - held.origin.z();
  // Written as a negated test so that NaN is turned away along with zero and negative steps,
  // before the divisions.
  if (!(stepX > 0) || !(stepZ > 0)) return;
  held.perStepX = 1 / stepX;
  held.perStepZ = 1 / stepZ;
  // One quad fewer than corners along each side: 3 x 3 corners make 2 x 2 quads.
  held.quadTops.resize(static_cast<size_t>(held.columns - 1) * (held.rows - 1));
  for (int z = 0; z + 1 < held.rows; ++z) {
    for (int x = 0; x + 1 < held.columns; ++x) {
      size_t corner = static_cast<size_t>(z) * held.columns + x;
      held.quadTops[static_cast<size_t>(z) * (held.columns - 1) + x] =
          std::max({held.corners[corner].y(), held.corners[corner + 1].y(), held.corners[corner + held.columns].y(),
                    held.corners[corner + held.columns + 1].y()});
    }
  }
  fields_.push_back(std::move(held));
}

// A counting sort in two passes: count the items of each cell, turn the counts into offsets, then
// place the items. Counts of 2, 0 and 1 give starts 0, 2, 2, 3, so cell c owns items from start[c]
// up to but not including start[c + 1]. An item spanning several cells is listed in each of them.
void StaticColliderGrid::Fill(Cells& cells, const std::vector<CellRange>& ranges, size_t itemCount) const {
  size_t cellCount = static_cast<size_t>(columns_) * rows_;
  std::vector<uint32_t> counts(cellCount + 1, 0);
  auto each = [this, &ranges](auto visit) {
    for (size_t i = 0; i < ranges.size(); ++i) {
      for (int z = ranges[i].z0; z <= ranges[i].z1; ++z) {
        for (int x = ranges[i].x0; x <= ranges[i].x1; ++x) visit(static_cast<size_t>(z) * columns_ + x, i);
      }
    }
  };
  each([&counts](size_t cell, size_t) { ++counts[cell]; });
  cells.start.assign(cellCount + 1, 0);
  for (size_t c = 1; c <= cellCount; ++c) cells.start[c] = cells.start[c - 1] + counts[c - 1];
  cells.items.resize(cells.start.back());
  // The next free slot of each cell, moving on as items are placed; start itself must stay as it
  // is.
  std::vector<uint32_t> fill(cells.start.begin(), cells.start.end() - 1);
  each([&cells, &fill](size_t cell, size_t item) { cells.items[fill[cell]++] = static_cast<uint32_t>(item); });
  cells.seen.assign(itemCount, 0);
}

// Highest first in every cell: a ray passing above the road stops looking at the cell
// once the triangles left are all below it.
void StaticColliderGrid::SortByTop(Cells& cells) const {
  for (size_t c = 0; c + 1 < cells.start.size(); ++c) {
    std::stable_sort(cells.items.begin() + cells.start[c], cells.items.begin() + cells.start[c + 1],
                     [this](uint32_t a, uint32_t b) { return triangles_[a].max.y() > triangles_[b].max.y(); });
  }
}

StaticColliderGrid::CellRange StaticColliderGrid::CellsOf(const btVector3& min, const btVector3& max) const {
  auto cell = [this](float at, float origin, int cells) {
    float index = (at - origin) * perCell_;
    if (!(index >= 0)) return 0;  // NaN too
    // Compared as a float before the cast, since an index too large for an int would make the cast
    // undefined. With three cells of 4 from origin 0, 9 gives cell 2 and so does 50.
    return index >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<int>(index);
  };
  return {cell(min.x(), originX_, columns_), cell(min.z(), originZ_, rows_), cell(max.x(), originX_, columns_),
          cell(max.z(), originZ_, rows_)};
}

bool StaticColliderGrid::Beside(const btVector3& min, const btVector3& max) const {
  return columns_ == 0 || max.x() < originX_ || max.z() < originZ_ || min.x() > originX_ + cellSize_ * columns_ ||
         min.z() > originZ_ + cellSize_ * rows_;
}

bool StaticColliderGrid::Covers(const btVector3& min, const btVector3& max) const {
  // A box beside the grid visits no cells, so it is covered at any size. Otherwise 8 x 8 cells
  // pass and 9 x 8 do not.
  return Beside(min, max) || CellsOf(min, max).count() <= kMostQueryCells;
}

uint32_t StaticColliderGrid::NextQuery() const {
  // An item counts as taken when its mark equals the current number, which saves clearing the
  // marks for every query. When the counter wraps to 0, old marks could match new numbers, so both
  // sets are cleared, as they share the counter, and 0 stays reserved for untouched items.
  if (++query_ == 0) {
    std::fill(objectCells_.seen.begin(), objectCells_.seen.end(), 0);
    std::fill(triangleCells_.seen.begin(), triangleCells_.seen.end(), 0);
    query_ = 1;
  }
  return query_;
}

template <class Take>
void StaticColliderGrid::Visit(const Cells& cells, const CellRange& range, Take take) const {
  if (range.x0 == range.x1 && range.z0 == range.z1) {
    // One cell holds each item once.
    size_t c = static_cast<size_t>(range.z0) * columns_ + range.x0;
    for (uint32_t k = cells.start[c]; k < cells.start[c + 1]; ++k) {
      if (!take(cells.items[k])) break;
    }
    return;
  }
  uint32_t query = NextQuery();
  for (int z = range.z0; z <= range.z1; ++z) {
    for (int x = range.x0; x <= range.x1; ++x) {
      size_t c = static_cast<size_t>(z) * columns_ + x;
      for (uint32_t k = cells.start[c]; k < cells.start[c + 1]; ++k) {
        uint32_t item = cells.items[k];
        if (cells.seen[item] == query) continue;
        cells.seen[item] = query;
        // Leaves only this cell. The items passed over stay unmarked, so another cell can still
        // offer them.
        if (!take(item)) break;
      }
    }
  }
}

void StaticColliderGrid::Gather(const btVector3& min, const btVector3& max,
                                std::vector<const btCollisionObject*>& into) const {
  if (!Beside(min, max)) {
    Visit(objectCells_, CellsOf(min, max), [&](uint32_t i) {
      into.push_back(objects_[i]);
      return true;
    });
  }
  // Added without looking at the box, even when it lies beside the grid.
  into.insert(into.end(), everywhere_.begin(), everywhere_.end());
}

// The same test, tolerance and facing as the physics library's own ray test of a mesh
// triangle, here in world space.
void StaticColliderGrid::MeetTriangles(RayQuery& query, const btVector3& from, const btVector3& to,
                                       uint32_t layerMask) const {
  btVector3 min = from, max = from;
  min.setMin(to);
  max.setMax(to);
  if (Beside(min, max)) return;
  Visit(triangleCells_, CellsOf(min, max), [&](uint32_t i) {
    const Triangle& t = triangles_[i];
    // With the ray's lowest point at 5, a triangle topping out at 4.9 ends the cell, because
    // SortByTop put the higher ones first.
    if (t.max.y() < min.y()) return false;  // and so are the rest of the cell
    if (query.fraction <= 0) return false;
    if (t.max.x() < min.x() || t.min.x() > max.x() || t.min.y() > max.y() || t.max.z() < min.z() ||
        t.min.z() > max.z()) {
      return true;
    }
    btVector3 normal = t.normal;
    // Distances from the plane times the normal's length, positive on the side the normal points
    // to. The length cancels in the fraction: 3 and -1 give 3 / 4 = 0.75.
    btScalar above = normal.dot(from) - t.plane;
    btScalar below = normal.dot(to) - t.plane;
    // Both ends on one side, or an end exactly on the plane, is no hit; a triangle without area
    // gives zeros and drops out here too.
    if (above * below >= 0) return true;
    btScalar fraction = above / (above - below);
    if (!(fraction < query.fraction)) return true;
    if (!RayQuery::Accepts(*t.object, layerMask, nullptr)) return true;
    btScalar tolerance = normal.length2() * btScalar(-0.0001);
    btVector3 point;
    point.setInterpolate3(from, to, fraction);
    btVector3 toA = t.a - point, toB = t.b - point, toC = t.c - point;
    // Each product is positive when the point lies inside that edge; the slightly negative
    // tolerance lets a point just outside through, so neighbouring triangles leave no crack.
    if (toA.cross(toB).dot(normal) < tolerance) return true;
    if (toB.cross(toC).dot(normal) < tolerance) return true;
    if (toC.cross(toA).dot(normal) < tolerance) return true;
    normal.normalize();
    // The normal is flipped when the ray starts behind the triangle, so the recorded one faces the
    // ray's start.
    query.Record(*t.object, fraction, above <= 0 ? -normal : normal, -1, t.index);
    return true;
  });
}

}  // namespace engine

namespace engine {

bool StaticColliderGrid::SurelyMisses(const btCollisionObject& object, const btVector3& from,
                                      const btVector3& to) const {
  auto held = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return f.object == &object; });
  // False means undecided, not hit: an object without a field still needs a real test.
  if (held == fields_.end()) return false;
  const Field& field = *held;
  auto quad = [](btScalar at, btScalar origin, btScalar perStep, int corners) {
    btScalar index = (at - origin) * perStep;
    if (!(index >= 0)) return 0;  // NaN too
    // The last quad starts at the last corner but one: 5 corners make quads 0 to 3. A ray past the
    // edge is judged against the edge quads, which can only make the answer more cautious.
    return index >= static_cast<btScalar>(corners - 2) ? corners - 2 : static_cast<int>(index);
  };
  btVector3 min = from, max = from;
  min.setMin(to);
  max.setMax(to);
  // Widened by the clearance on both sides, so a ray running along a quad's border is also checked
  // against the neighbour.
  int x0 = quad(min.x() - kFieldClearance, field.origin.x(), field.perStepX, field.columns);
  int x1 = quad(max.x() + kFieldClearance, field.origin.x(), field.perStepX, field.columns);
  int z0 = quad(min.z() - kFieldClearance, field.origin.z(), field.perStepZ, field.rows);
  int z1 = quad(max.z() + kFieldClearance, field.origin.z(), field.perStepZ, field.rows);
  if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMostQueryCells) return false;
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      // Above the quad's highest corner is above its surface, however it is cut in two.
      if (min.y() > field.quadTops[static_cast<size_t>(z) * (field.columns - 1) + x] + kFieldClearance) continue;
      // One quad in doubt is enough to withdraw the claim for the whole ray.
      if (!QuadClear(field, x, z, from, to)) return false;
    }
  }
  return true;
}

// Clear of a quad whichever way its diagonal runs: clear of all four triangles its corners make.
bool StaticColliderGrid::QuadClear(const Field& field, int x, int z, const btVector3& from, const btVector3& to) const {
  // Corners a and b lie along x, and c and d are the same pair one row further in z.
  size_t row = static_cast<size_t>(z) * field.columns + x;
  const btVector3& a = field.corners[row];
  const btVector3& b = field.corners[row + 1];
  const btVector3& c = field.corners[row + field.columns];
  const btVector3& d = field.corners[row + field.columns + 1];
  auto clear = [&](const btVector3& p, const btVector3& q, const btVector3& r) {
    btVector3 normal = (q - p).cross(r - p);
    btScalar above = normal.dot(from - p);
    btScalar below = normal.dot(to - p);
    // Crossing the plane counts as not clear even where the ray passes outside the triangle
    // itself.
    if (above * below <= 0) return normal.length2() == 0;  // a flat triangle has no surface to meet
    // Both ends on one side, and the nearer one farther than the clearance from the plane.
    btScalar nearer = std::min(std::abs(above), std::abs(below));
    // Squared to avoid a root, as both sides carry the squared normal length. A normal of length 2
    // and an end 0.01 from the plane give 0.0004 against 0.0001, which is clear.
    return nearer * nearer > kFieldClearance * kFieldClearance * normal.length2();
  };
  // The first two triangles share the diagonal a-d, the last two b-c.
  return clear(a, b, d) && clear(a, d, c) && clear(a, b, c) && clear(b, d, c);
}

}  // namespace engine
