#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Bounds.h"
#include "platform/render/DrawList.h"
#include "platform/render/Material.h"

namespace engine {

// Base of everything that draws itself in the 3D world: its material slots (one per
// sub-mesh) and shadow switches. GetComponent<Renderer>() finds any kind.
// Subclasses hand their geometry to the frame through CollectDraws.
class Renderer : public Component {
 public:
  // Derived classes list these fields first in their own Describe.
  static void Describe(Fields& f);

  // The material slots, shared with other renderers that use the same materials.
  const std::vector<MaterialPtr>& materials() const { return materials_; }
  void SetMaterials(std::vector<MaterialPtr> materials);
  int materialCount() const { return static_cast<int>(materials_.size()); }
  // Slot 0 (null when there are no slots).
  MaterialPtr firstMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
  // Sets slot 0, making a slot when there is none.
  void SetMaterial(MaterialPtr material);

  // This renderer's own copy of a slot's material, made on first use, so changes
  // (a skin texture) reach no other renderer. Null when the slot does not exist.
  Material* material(int slot = 0);

  bool castShadows = true;
  bool receiveShadows = true;

  // Derived classes that override these call them too.
  void OnEnable() override;
  void OnDisable() override;

  // Adds what to draw this frame. Only called while the component is active and enabled.
  virtual void CollectDraws(DrawList&) {}
  // The world-space box around what it draws (empty when unknown).
  virtual Bounds worldBounds() const { return {}; }

  // The material for sub-mesh `index`; missing slots reuse the last one, no slots the default.
  const Material* MaterialFor(int index) const;

 private:
  std::vector<MaterialPtr> materials_;
  std::vector<const Material*> ownCopies_;  // slots already turned into this renderer's copies
};

}  // namespace engine
