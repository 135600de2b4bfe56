/*
 * Registers a component whose one described field is its mesh.
 */
#include "platform/render/MeshFilter.h"

#include "platform/core/ComponentRegistry.h"

namespace engine {

void MeshFilter::Describe(Fields& f) { f.Add("mesh", &MeshFilter::mesh_); }

MOLTARRA_COMPONENT(MeshFilter);

}  // namespace engine
