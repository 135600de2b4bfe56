/*
 * Turns an object's mesh into a draw per non-empty sub-mesh, unless a group has taken that over.
 * CollectDraws checks for the group, while the group itself calls AddOwnDraws for parts it can't
 * pack. Drawing and bounds both reach the mesh through source(), which caches the lookup.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/render/MeshGroupRenderer.h"
#include "platform/render/MeshSource.h"

namespace engine {

void MeshRenderer::Describe(Fields&) {}

MeshRenderer::~MeshRenderer() {
  if (group_) group_->Forget(*this);
}

const MeshSource* MeshRenderer::source() const {
  const uint32_t changes = node().treeChanges();
  // A failed lookup is cached too, which is why sourceKnown_ exists beside the pointer.
  if (!sourceKnown_ || changes != sourceSeen_) {
    source_ = GetComponent<MeshSource>();
    sourceSeen_ = changes;
    sourceKnown_ = true;
  }
  return source_;
}

const MeshPtr* MeshRenderer::mesh() const {
  const MeshSource* filter = source();
  // Points at the source's own member, so the result must not outlive that component.
  return filter && filter->mesh() ? &filter->mesh() : nullptr;
}

void MeshRenderer::CollectDraws(DrawList& list) {
  if (!group_) AddOwnDraws(list);
}

void MeshRenderer::AddOwnDraws(DrawList& list) const {
  const MeshPtr* source = mesh();
  if (!source) return;
  const Mesh& drawn = **source;
  DrawItem item;
  item.mesh = &drawn;
  item.model = node().localToWorld();
  item.layer = object().layer();
  item.castShadows = castShadows;
  item.receiveShadows = receiveShadows;
  for (int i = 0; i < drawn.subMeshCount(); ++i) {
    if (drawn.subMeshes[i].indices.empty()) continue;
    item.subMesh = i;
    item.material = MaterialFor(i);
    list.Add(item);
  }
}

Bounds MeshRenderer::worldBounds() const {
  const MeshPtr* source = mesh();
  if (!source) return {};
  return (*source)->bounds().Transformed(node().localToWorld());
}

MOLTARRA_COMPONENT(MeshRenderer);

}  // namespace engine
