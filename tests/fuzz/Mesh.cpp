// Mesh files (assets/meshes/*.json) and mesh fields in scenes: vertices, sub-meshes of
// indices, and shapes with their sizes and divisions.
#include "fuzz/FuzzSupport.h"
#include "platform/render/Mesh.h"
#include "platform/resources/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  if (auto json = engine::JsonText::Parse(fuzz_support::Text(data, size), error)) {
    engine::Mesh::FromJson(*json, error);
  }
  return 0;
}
