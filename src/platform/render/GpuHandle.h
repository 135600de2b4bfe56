#pragma once
#include <cstdint>

namespace engine::gpu {

// GL objects made from a resource's CPU data. They belong to one GL context (its
// generation) and hold one version of the data; either changing means upload again.
// Resources can outlive the window (they sit in caches), so releasing checks that
// the context they were made in is still the current one.
struct Handle {
  uint32_t ids[3] = {0, 0, 0};
  uint64_t context = 0;
  uint64_t version = 0;
  int width = 0, height = 0, channels = 0;  // a texture's storage as allocated
  uint32_t instances = 0;                   // a mesh: the buffer its model columns read from its start
};

// The generation of the live GL context, 0 when there is none (headless).
uint64_t ContextGeneration();
// Called by the window when it makes (or loses) its context.
uint64_t BeginContext();
void EndContext();

void ReleaseTexture(Handle& handle);
void ReleaseMesh(Handle& handle);

}  // namespace engine::gpu
