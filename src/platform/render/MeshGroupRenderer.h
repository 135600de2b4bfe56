#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace engine {

class MeshRenderer;

// Draws the MeshRenderers on its object and below it together: their meshes packed into
// one mesh, one draw per material, each part still moving with its own object (a wheel
// turns, a rider's arm bends) through a matrix per part. A vehicle of fifty parts in a
// dozen materials is a dozen draws instead of fifty, and its shadow one or two.
// A part that is hidden or disabled is left out; a part whose mesh or materials change is
// packed anew; see-through parts are drawn on their own, sorted with the other
// see-through things. The parts are the renderers found when it starts (or is enabled again).
class MeshGroupRenderer : public Renderer {
 public:
  static void Describe(Fields& f);
  ~MeshGroupRenderer() override;

  void OnStart() override;
  void OnDisable() override;
  void CollectDraws(DrawList& list) override;
  Bounds worldBounds() const override;

  // Called by a part that goes away.
  void Forget(const MeshRenderer& part);
  // The packed meshes (for tests and tools): one per up to kMaxDrawParts parts.
  int packCount() const { return static_cast<int>(packs_.size()); }
  const Mesh* packedMesh(int pack) const;

 private:
  // A part and what it was packed with: a change of any of it packs anew.
  struct Part {
    MeshRenderer* renderer = nullptr;
    MeshPtr mesh;
    uint64_t meshVersion = 0;
    std::vector<MaterialPtr> materials;
    bool castShadows = true;
    bool receiveShadows = true;
    int layer = 0;
    bool loose = false;  // drawn on its own (see-through, or nothing to pack)
  };
  // One sub-mesh of a pack: the parts' sub-meshes that share a material and switches.
  struct Slot {
    const Material* material = nullptr;  // kept alive by the parts' slots
    bool castShadows = true;
    bool receiveShadows = true;
    int layer = 0;
    std::vector<std::pair<int, int>> pieces;  // (part, its sub-mesh)
  };
  struct Pack {
    MeshPtr mesh;
    int firstPart = 0;
    int partCount = 0;
    std::vector<Slot> slots;
  };

  void Claim();
  void Release();
  bool PartsChanged() const;
  void Remember(Part& part) const;
  void PackParts();
  Pack PackOf(int firstPart, int partCount) const;
  static MeshPtr BuildMesh(const std::vector<const Mesh*>& meshes, const std::vector<Slot>& slots);

  bool claimed_ = false;
  bool packed_ = false;
  std::vector<Part> parts_;
  std::vector<Pack> packs_;
  std::vector<glm::vec4> rows_;        // three per part: its matrix this frame
  std::vector<glm::mat4> partMatrix_;  // this frame's, for the boxes
  std::vector<char> partLive_;         // this frame's: each part's renderer enabled on an active object
};

}  // namespace engine
