/*
 * Takes over drawing for the mesh renderers it claims, merging their geometry into shared meshes
 * whose vertices carry a part number. Claim gathers the parts, PackParts records their state and
 * merges them, and CollectDraws refreshes a matrix per part each frame and emits a draw per slot.
 * A part's index in parts_ ties rows_, partMatrix_, partLive_ and the packs together, so parts_
 * may shrink or change order only along with a repack.
 */
#include "platform/render/MeshGroupRenderer.h"

#include <algorithm>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace engine {

namespace {

// The detailed pack and up to two coarser ones (the round shapes' levels).
constexpr size_t kPackLevels = 3;

// The top three rows of an affine matrix: what the shader needs of a part's matrix.
void StoreRows(const glm::mat4& m, glm::vec4* rows) {
  // glm indexes by column first, so m[c][r] with a fixed r walks along one row, and the w of each
  // stored row is the translation.
  for (int r = 0; r < 3; ++r) rows[r] = glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
}

// One see-through sub-mesh is enough: the whole part then stays out of the pack, its opaque
// sub-meshes included.
bool AnyTranslucent(const MeshRenderer& renderer, const Mesh& mesh) {
  for (int i = 0; i < mesh.subMeshCount(); ++i) {
    if (renderer.MaterialFor(i)->isTranslucent()) return true;
  }
  return false;
}

}  // namespace

void MeshGroupRenderer::Describe(Fields&) {}

// The parts hold a raw pointer back to this group, which has to be cleared before the group is
// gone.
MeshGroupRenderer::~MeshGroupRenderer() { Release(); }

// CollectDraws makes the same check, so parts are claimed whichever runs first, and claimed again
// at the first draw after OnDisable let them go.
void MeshGroupRenderer::OnStart() {
  if (!claimed_) Claim();
}

void MeshGroupRenderer::OnDisable() {
  Release();  // the parts draw themselves again
  Renderer::OnDisable();
}

void MeshGroupRenderer::Forget(const MeshRenderer& part) {
  for (Part& p : parts_) {
    // The entry is emptied rather than erased, because the packs still address parts by index
    // until PackParts rebuilds them.
    if (p.renderer == &part) p.renderer = nullptr;
  }
  packed_ = false;  // packed anew at the next frame
}

const Mesh* MeshGroupRenderer::packedMesh(int pack) const {
  return pack >= 0 && pack < packCount() ? packs_[pack].mesh.get() : nullptr;
}

void MeshGroupRenderer::Claim() {
  claimed_ = true;
  parts_.clear();
  node().Walk([&](Node& node) {
    auto* renderer = node.object().GetComponent<MeshRenderer>();
    // The first group to claim a renderer keeps it, so with nested groups no part is drawn twice.
    if (!renderer || renderer->group()) return;
    renderer->SetGroup(this);
    parts_.emplace_back().renderer = renderer;
  });
  packed_ = false;
}

void MeshGroupRenderer::Release() {
  for (Part& part : parts_) {
    // Only parts that still point here are freed; one since handed to another group keeps that
    // group.
    if (part.renderer && part.renderer->group() == this) part.renderer->SetGroup(nullptr);
  }
  parts_.clear();
  packs_.clear();
  claimed_ = packed_ = false;
}

// Records the state that PartsChanged compares against. Holding the mesh by shared pointer also
// keeps its address from being reused, so an equal pointer there means the same mesh. A null
// renderer gives a null mesh, which settles `loose` before the renderer is dereferenced.
void MeshGroupRenderer::Remember(Part& part) const {
  const MeshRenderer* renderer = part.renderer;
  const MeshPtr* mesh = renderer ? renderer->mesh() : nullptr;
  part.mesh = mesh ? *mesh : nullptr;
  part.meshVersion = part.mesh ? part.mesh->version() : 0;
  part.materials = renderer ? renderer->materials() : std::vector<MaterialPtr>{};
  part.castShadows = renderer && renderer->castShadows;
  part.receiveShadows = renderer && renderer->receiveShadows;
  part.layer = renderer ? renderer->object().layer() : 0;
  // A mesh packed already stays apart, and so does a see-through part (drawn far to near).
  part.loose = !part.mesh || !part.mesh->vertexParts.empty() || AnyTranslucent(*renderer, *part.mesh);
}

// Whether a part is live is not compared: hiding one leaves the pack as it is, and CollectDraws
// merely leaves the part out. Forgotten parts are skipped because Forget has already asked for a
// repack.
bool MeshGroupRenderer::PartsChanged() const {
  for (const Part& part : parts_) {
    const MeshRenderer* renderer = part.renderer;
    if (!renderer) continue;
    const MeshPtr* mesh = renderer->mesh();
    const MeshPtr& now = mesh ? *mesh : nullptr;
    if (now != part.mesh || (now && now->version() != part.meshVersion) || renderer->materials() != part.materials ||
        renderer->castShadows != part.castShadows || renderer->receiveShadows != part.receiveShadows ||
        renderer->object().layer() != part.layer)
      return true;
  }
  return false;
}

void MeshGroupRenderer::PackParts() {
  // Emptied entries go first, so that the indices handed to PackOf are final.
  parts_.erase(std::remove_if(parts_.begin(), parts_.end(), [](const Part& p) { return !p.renderer; }), parts_.end());
  for (Part& part : parts_) Remember(part);
  packs_.clear();
  packed_ = true;
  const int count = static_cast<int>(parts_.size());
  // Splits the parts into consecutive ranges: with 10 parts and a limit of 4 they would start at
  // 0, 4 and 8, the last holding 2. A range with nothing but loose or empty parts yields no mesh
  // and is dropped.
  for (int first = 0; first < count; first += kMaxDrawParts) {
    Pack pack = PackOf(first, std::min(kMaxDrawParts, count - first));
    if (pack.mesh) packs_.push_back(std::move(pack));
  }
}

// Sorts the range's sub-meshes into slots, then builds one mesh per level of detail from those
// same slots. Slot s becomes sub-mesh s in each level, which is what lets CollectDraws use the
// slot's position as the sub-mesh number.
MeshGroupRenderer::Pack MeshGroupRenderer::PackOf(int firstPart, int partCount) const {
  Pack pack;
  pack.firstPart = firstPart;
  pack.partCount = partCount;
  // The slots that cast shadows come first: the shadow map draws them as one run.
  for (bool casting : {true, false}) {
    for (int p = firstPart; p < firstPart + partCount; ++p) {
      const Part& part = parts_[p];
      if (part.loose || part.castShadows != casting) continue;
      for (int s = 0; s < part.mesh->subMeshCount(); ++s) {
        if (part.mesh->subMeshes[s].indices.empty()) continue;
        const Material* material = part.renderer->MaterialFor(s);
        // Material, both shadow switches and layer must all match to share a draw. Two parts of
        // one material where only one receives shadows therefore end up in two slots.
        auto slot = std::find_if(pack.slots.begin(), pack.slots.end(), [&](const Slot& existing) {
          return existing.material == material && existing.castShadows == casting &&
                 existing.receiveShadows == part.receiveShadows && existing.layer == part.layer;
        });
        if (slot == pack.slots.end())
          slot = pack.slots.insert(pack.slots.end(), Slot{material, casting, part.receiveShadows, part.layer, {}});
        // Parts are numbered from the start of the pack, as in vertexParts: with firstPart 4, part
        // 6 is stored as 2.
        slot->pieces.emplace_back(p - firstPart, s);
      }
    }
  }
  if (pack.slots.empty()) return pack;
  // The pack's coarser versions, as far as any part has them: each part the next version
  // down where it has one, else its coarsest.
  std::vector<std::vector<const Mesh*>> levels(1);
  // Loose parts keep a null entry so that positions in the list still equal part numbers.
  for (int p = firstPart; p < firstPart + partCount; ++p)
    levels[0].push_back(parts_[p].loose ? nullptr : parts_[p].mesh.get());
  for (size_t level = 0; level < kPackLevels - 1; ++level) {
    std::vector<const Mesh*> next;
    bool anyCoarser = false;
    for (const Mesh* mesh : levels[level]) {
      // A coarser version counts only with the same number of sub-meshes, since the slots name
      // sub-meshes by index for all levels. If part A has two coarser versions and B one, the
      // levels are (A0, B0), (A1, B1), (A2, B1).
      const bool hasCoarser = mesh && mesh->coarser && mesh->coarser->subMeshCount() == mesh->subMeshCount();
      anyCoarser = anyCoarser || hasCoarser;
      next.push_back(hasCoarser ? mesh->coarser.get() : mesh);
    }
    // Without this stop a further level would only repeat the one before.
    if (!anyCoarser) break;
    levels.push_back(std::move(next));
  }
  MeshPtr coarser;
  // Built from the coarsest up, so each mesh can take ownership of the next one down; the detailed
  // mesh comes last and ends up in `coarser`.
  for (size_t level = levels.size(); level-- > 0;) {
    MeshPtr mesh = BuildMesh(levels[level], pack.slots);
    mesh->coarser = std::move(coarser);
    coarser = std::move(mesh);
  }
  pack.mesh = std::move(coarser);
  return pack;
}

// Joins the meshes' vertices in part order, untransformed, then writes each slot's indices as one
// sub-mesh. Missing normals, texture coordinates and colours are filled with defaults so that the
// arrays stay as long as the vertices; colours are written only if some part has them.
MeshPtr MeshGroupRenderer::BuildMesh(const std::vector<const Mesh*>& meshes, const std::vector<Slot>& slots) {
  auto packed = std::make_shared<Mesh>("Parts");
  std::vector<uint32_t> base(meshes.size(), 0);
  const bool colours = std::any_of(meshes.begin(), meshes.end(), [](const Mesh* m) { return m && !m->colors.empty(); });
  for (size_t p = 0; p < meshes.size(); ++p) {
    const Mesh* mesh = meshes[p];
    base[p] = static_cast<uint32_t>(packed->vertices.size());
    if (!mesh) continue;
    const size_t count = mesh->vertices.size();
    for (size_t i = 0; i < count; ++i) {
      packed->vertices.push_back(mesh->vertices[i]);
      packed->normals.push_back(i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0));
      packed->uvs.push_back(i < mesh->uvs.size() ? mesh->uvs[i] : glm::vec2(0.0f));
      if (colours) packed->colors.push_back(i < mesh->colors.size() ? mesh->colors[i] : glm::vec4(1.0f));
      packed->vertexParts.push_back(static_cast<uint16_t>(p));
    }
  }
  for (const Slot& slot : slots) {
    SubMesh& target = packed->subMeshes.emplace_back();
    for (auto [part, subMesh] : slot.pieces) {
      const Mesh* mesh = meshes[part];
      const uint32_t vertices = static_cast<uint32_t>(mesh->vertices.size());
      for (uint32_t index : mesh->subMeshes[subMesh].indices) {
        // Indices shift by the vertices packed before their part: after a first mesh of 8
        // vertices, index 3 of the second becomes 11.
        if (index < vertices) target.indices.push_back(base[part] + index);
      }
    }
  }
  packed->Changed();
  return packed;
}

void MeshGroupRenderer::CollectDraws(DrawList& list) {
  if (!claimed_) Claim();
  if (!packed_ || PartsChanged()) PackParts();
  // The draw items point into rows_, so it must not be resized again while the list is in use.
  rows_.assign(parts_.size() * 3, glm::vec4(0.0f));
  partMatrix_.resize(parts_.size());
  partLive_.assign(parts_.size(), 0);
  for (size_t p = 0; p < parts_.size(); ++p) {
    const Part& part = parts_[p];
    if (!part.renderer || !part.renderer->isLive()) continue;  // a zero matrix draws nothing
    partLive_[p] = 1;
    // A loose part adds its own draws here and leaves its rows zero; no slot refers to it.
    if (part.loose) {
      part.renderer->AddOwnDraws(list);
      continue;
    }
    partMatrix_[p] = part.renderer->node().localToWorld();
    StoreRows(partMatrix_[p], &rows_[p * 3]);
  }
  for (const Pack& pack : packs_) {
    for (size_t s = 0; s < pack.slots.size(); ++s) {
      const Slot& slot = pack.slots[s];
      DrawItem item;
      for (auto [part, subMesh] : slot.pieces) {
        // Hidden parts are kept out of the box as well, so they don't enlarge the bounds of what
        // is drawn.
        if (!partLive_[pack.firstPart + part]) continue;
        const Part& owner = parts_[pack.firstPart + part];
        const Bounds box = owner.mesh->subMeshBounds(subMesh).Transformed(partMatrix_[pack.firstPart + part]);
        item.bounds.Encapsulate(box);
        item.largestPartRadius = std::max(item.largestPartRadius, glm::length(box.extents()));
      }
      if (item.bounds.empty()) continue;  // every part of it hidden
      item.mesh = pack.mesh.get();
      item.subMesh = static_cast<int>(s);
      item.material = slot.material;
      item.layer = slot.layer;
      item.castShadows = slot.castShadows;
      item.receiveShadows = slot.receiveShadows;
      // The rows start at the pack's first part, three to a part, to match the numbers in
      // vertexParts: a pack starting at part 4 begins at row 12.
      item.partRows = &rows_[static_cast<size_t>(pack.firstPart) * 3];
      item.partCount = pack.partCount;
      list.Add(item);
    }
  }
}

// Asks the renderers rather than the packs, so loose parts count too and no packing is needed
// first. The box stays empty until parts are claimed.
Bounds MeshGroupRenderer::worldBounds() const {
  Bounds box;
  for (const Part& part : parts_) {
    if (part.renderer && part.renderer->isLive()) box.Encapsulate(part.renderer->worldBounds());
  }
  return box;
}

MOLTARRA_COMPONENT(MeshGroupRenderer);

}  // namespace engine
