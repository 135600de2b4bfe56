#pragma once
#include "platform/render/Renderer.h"

namespace engine {

class MeshSource;

// Draws the mesh of the object's MeshSource, sub-mesh i with material slot i.
class MeshRenderer : public Renderer {
 public:
  static void Describe(Fields& f);

  void CollectDraws(DrawList& list) override;
  Bounds worldBounds() const override;
};

}  // namespace engine
