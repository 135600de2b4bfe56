#include "platform/render/MeshRenderer.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/render/MeshSource.h"

namespace engine {

void MeshRenderer::Describe(Fields&) {}

void MeshRenderer::CollectDraws(DrawList& list) {
  auto* filter = GetComponent<MeshSource>();
  if (!filter || !filter->mesh()) return;
  const Mesh& mesh = *filter->mesh();
  DrawItem item;
  item.mesh = &mesh;
  item.model = node().localToWorld();
  item.layer = object().layer();
  item.castShadows = castShadows;
  item.receiveShadows = receiveShadows;
  for (int i = 0; i < mesh.subMeshCount(); ++i) {
    if (mesh.subMeshes[i].indices.empty()) continue;
    item.subMesh = i;
    item.material = MaterialFor(i);
    list.Add(item);
  }
}

Bounds MeshRenderer::worldBounds() const {
  auto* filter = GetComponent<MeshSource>();
  if (!filter || !filter->mesh()) return {};
  return filter->mesh()->bounds().Transformed(node().localToWorld());
}

MOLTARRA_COMPONENT(MeshRenderer);

}  // namespace engine
