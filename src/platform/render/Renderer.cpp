/*
 * Holds the material slots and shadow switches shared by whatever draws in the world, and enters
 * it in the render system while enabled. Slots start out shared; material() swaps in a private
 * copy the first time a caller wants to change one.
 */
#include "platform/render/Renderer.h"

#include "platform/core/ComponentRegistry.h"

#include <algorithm>

#include "platform/render/RenderSystem.h"

namespace engine {

MOLTARRA_COMPONENT_BASE(Renderer);

void Renderer::Describe(Fields& f) {
  f.Add("materials", &Renderer::materials_)
      .Add("castShadows", &Renderer::castShadows)
      .Add("receiveShadows", &Renderer::receiveShadows);
}

void Renderer::OnEnable() { RenderSystem::Current().Add(*this); }

void Renderer::OnDisable() {
  if (RenderSystem* system = RenderSystem::Existing()) system->Remove(*this);
}

void Renderer::SetMaterials(std::vector<MaterialPtr> materials) {
  materials_ = std::move(materials);
  // The new materials may be shared, so material() must clone them again before handing them out.
  ownCopies_.clear();
}

void Renderer::SetMaterial(MaterialPtr material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
  } else {
    materials_.front() = std::move(material);
  }
}

Material* Renderer::material(int slot) {
  if (slot < 0 || slot >= materialCount()) return nullptr;
  MaterialPtr& current = materials_[slot];
  // An empty slot gets the default first, and the clone below keeps changes away from that shared
  // default.
  if (!current) current = Material::Default();
  bool owned = std::find(ownCopies_.begin(), ownCopies_.end(), current.get()) != ownCopies_.end();
  if (!owned) {
    current = current->Clone();
    ownCopies_.push_back(current.get());
  }
  return current.get();
}

const Material* Renderer::MaterialFor(int index) const {
  if (materials_.empty()) return Material::Default().get();
  // With two slots, index 5 gives min(5, 1) = 1, the last one.
  const MaterialPtr& chosen = materials_[std::min(index, materialCount() - 1)];
  return chosen ? chosen.get() : Material::Default().get();
}

}  // namespace engine
