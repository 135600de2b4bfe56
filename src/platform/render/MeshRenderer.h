#pragma once
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace engine {

class MeshGroupRenderer;
class MeshSource;

// Draws the mesh of the object's MeshSource, sub-mesh i with material slot i.
class MeshRenderer : public Renderer {
 public:
  static void Describe(Fields& f);
  ~MeshRenderer() override;

  void CollectDraws(DrawList& list) override;
  Bounds worldBounds() const override;

  // The mesh drawn (null without a MeshSource or mesh).
  const MeshPtr* mesh() const;
  // The object's MeshSource, looked up again only after the object's components changed.
  const MeshSource* source() const;
  // Adds this renderer's draws whether or not a group draws it.
  void AddOwnDraws(DrawList& list) const;
  // The group that draws this renderer's mesh with its own (null: it draws itself).
  MeshGroupRenderer* group() const { return group_; }
  void SetGroup(MeshGroupRenderer* group) { group_ = group; }

 private:
  MeshGroupRenderer* group_ = nullptr;
  // The source found at the node's count of changes sourceSeen_ (a component added or
  // destroyed counts one): collecting draws asks for it hundreds of times a frame.
  mutable const MeshSource* source_ = nullptr;
  mutable uint32_t sourceSeen_ = 0;
  mutable bool sourceKnown_ = false;
};

}  // namespace engine
