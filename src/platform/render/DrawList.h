#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Bounds.h"

namespace engine {

class Mesh;
class Material;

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
