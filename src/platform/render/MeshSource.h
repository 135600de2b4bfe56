#pragma once
#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace engine {

// Holds the mesh that the object's MeshRenderer draws (and that the wheels read
// sub-meshes from). Copies share the mesh.
class MeshSource : public Component {
 public:
  static void Describe(Fields& f);

  const MeshPtr& mesh() const { return mesh_; }
  void SetMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }

 private:
  MeshPtr mesh_;
};

}  // namespace engine
