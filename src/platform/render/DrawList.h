#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Bounds.h"

namespace engine {

class Mesh;
class Material;

// The most parts that one draw moves each on its own (see DrawItem::partRows).
constexpr int kMaxDrawParts = 64;

// One sub-mesh to draw with one material at one place. The mesh and material must
// stay alive until the frame is drawn (renderers hold them).
struct DrawItem {
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  const Material* material = nullptr;
  glm::mat4 model{1.0f};
  int layer = 0;
  bool castShadows = true;
  bool receiveShadows = true;
  // A mesh packed from parts that move each on their own (Mesh::vertexParts): the top
  // three rows of each part's world matrix, three per part, which alone place it (`model`
  // stays the identity); they must stay alive until the frame is drawn. `bounds` is then
  // the world box of what it draws.
  const glm::vec4* partRows = nullptr;
  int partCount = 0;
  Bounds bounds;
  // For such a mesh: the bounding radius of its largest part, which sets how much detail
  // it needs (a part left out as too small, or drawn coarser, only once they all would be).
  float largestPartRadius = 0.0f;
};

// What the renderers of a scene hand to the renderer each frame.
class DrawList {
 public:
  void Add(const DrawItem& item) { items_.push_back(item); }
  void Clear() { items_.clear(); }
  const std::vector<DrawItem>& items() const { return items_; }

 private:
  std::vector<DrawItem> items_;
};

}  // namespace engine
