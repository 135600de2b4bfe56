/*
 * Registers a component whose one described field is its mesh.
 */
#include "platform/render/MeshSource.h"

#include "platform/core/ComponentRegistry.h"

namespace engine {

void MeshSource::Describe(Fields& f) { f.Add("mesh", &MeshSource::mesh_); }

MOLTARRA_COMPONENT(MeshSource);

}  // namespace engine
