#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace engine {

// One ground texture of a terrain, repeated every `tileSize` metres.
struct TerrainLayer {
  std::shared_ptr<Texture> texture;
  glm::vec2 tileSize{10.0f, 10.0f};
  static void Describe(Fields& f);
};

// The heights and the texture-mix map of a terrain, shared between copies.
struct TerrainData {
  int heightColumns = 0;       // samples along x
  int heightRows = 0;          // samples along z
  std::vector<float> heights;  // 0..1 of the terrain's height, row by row from -z to +z
  int mixWidth = 1;            // cells along x
  int mixHeight = 1;           // cells along z
  int mixLayers = 1;
  std::vector<float> mixWeights;  // per cell (row by row from -z), one weight per layer
  std::string heightSource;       // the heightMap and mixMap names these were read for
  std::string mixSource;
  // The surface in a unit box (0..1 on each axis), drawn scaled by the terrain's size. Its
  // sub-meshes are square chunks of the grid, row by row from -z, so the renderer can leave
  // out what is out of view and give shadows only to the chunks near the camera; then the
  // same chunks again with every second sample inside (CoarseSubMesh), for far away.
  MeshPtr mesh;
  int surfaceColumns = 0, surfaceRows = 0;  // samples of the drawn grid
  int chunkColumns = 1;                     // chunks along x
  std::vector<Bounds> chunkBounds;          // each chunk's box in the unit box
  int chunkCount() const { return static_cast<int>(chunkBounds.size()); }
  // The sub-mesh of chunk `chunk` drawn coarser.
  int CoarseSubMesh(int chunk) const { return chunkCount() + chunk; }
  std::shared_ptr<Texture> mixTexture;  // the first four layers' weights as RGBA
  // Per chunk: whether the mix texture shows nothing but the first layer anywhere on it, the
  // texels a filtered lookup at its edges reads included; there one texture read draws it.
  std::vector<char> chunkFirstLayerOnly;
};

// A height-mapped ground with painted ground layers. It covers `size.x` by `size.z`
// metres from its node's position (the corner at the lowest x and z) and rises up to
// `size.y`. The mix map gives per cell one weight per layer; the renderer blends the
// first four layers by them and the wheels pick their surface from the heaviest one.
// Files: "heightMap" and "mixMap" name PNGs in assets/textures (heights from the red
// channel; the mix map's red, green, blue and alpha are layers 0..3, image top = far
// edge, +z).
class Terrain : public Component {
 public:
  static void Describe(Fields& f);
  // The first active terrain of the running scenes; null when there is none.
  static Terrain* Active();

  glm::vec3 size{100.0f, 20.0f, 100.0f};
  std::string heightMap;
  std::string mixMap;
  std::vector<TerrainLayer> layers;
  bool castShadows = false;  // hills shading the ground below them; costly, so off unless asked

  // Data set in code (samples 0..1; row by row from -z to +z, x fastest).
  void SetHeights(int columns, int rows, std::vector<float> heights);
  void SetMixMap(int width, int height, int layerCount, std::vector<float> weights);

  glm::vec3 position() const;
  int mixMapWidth() const;
  int mixMapHeight() const;
  int layerCount() const { return static_cast<int>(layers.size()); }
  // The weights of one mix-map cell, one per layer (cells outside the map clamp to its edge).
  std::vector<float> MixWeights(int x, int z) const;
  // The weights of the cell under a world point: x = whole part of
  // (p.x - position.x) / size.x * map width, likewise z.
  std::vector<float> MixWeightsAt(const glm::vec3& world) const;
  // The layer with the greatest weight at a world point (the lowest of equal ones; 0 when all are 0).
  int DominantLayerAt(const glm::vec3& world) const;
  // The ground's world height under a point (bilinear between samples).
  float HeightAt(const glm::vec3& world) const;

  const std::shared_ptr<const TerrainData>& data() const;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void EnsureData() const;
  std::shared_ptr<TerrainData> EditableData();
  void RebuildSurface(TerrainData& data) const;
  static void FindFirstLayerChunks(TerrainData& data, const Image& mix);

  mutable std::shared_ptr<const TerrainData> data_;
};

}  // namespace engine
