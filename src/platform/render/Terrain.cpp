#include "platform/render/Terrain.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/AssetPaths.h"

namespace engine {

namespace {

constexpr int kMaxSurfaceSamples = 257;  // per side of the drawn grid
constexpr int kChunkCells = 16;          // grid cells along each side of a drawn chunk

bool LoadMap(const std::string& name, Image& image) {
  std::string error;
  std::string file = name;
  if (file.size() < 4 || file.compare(file.size() - 4, 4, ".png") != 0) file += ".png";
  if (Image::Load(AssetPaths::Resolve("textures/" + file), image, error)) return true;
  spdlog::error("Terrain map \"{}\" cannot be loaded ({})", name, error);
  return false;
}

// Whether every texel of `mix` in columns [x0, x1] and rows [y0, y1] (clamped to the image)
// weighs nothing but the first layer: the other three channels are 0.
bool OnlyFirstLayer(const Image& mix, int x0, int x1, int y0, int y1) {
  for (int y = std::max(y0, 0); y <= std::min(y1, mix.height - 1); ++y) {
    for (int x = std::max(x0, 0); x <= std::min(x1, mix.width - 1); ++x) {
      const glm::u8vec4 p = mix.At(x, y);
      if (p.y != 0 || p.z != 0 || p.w != 0) return false;
    }
  }
  return true;
}

// The grid cells of one chunk: x in [x0, x1), z in [z0, z1), samples `columns` to a row.
struct ChunkCells {
  int x0, z0, x1, z1, columns;
  uint32_t At(int x, int z) const { return static_cast<uint32_t>(z * columns + x); }
};

// Adds triangle a, b, c of grid samples turned to face up (+y), unless it has no area.
void AddUpTriangle(std::vector<uint32_t>& indices, const ChunkCells& cells, uint32_t a, uint32_t b, uint32_t c) {
  auto x = [&](uint32_t i) { return static_cast<int>(i) % cells.columns; };
  auto z = [&](uint32_t i) { return static_cast<int>(i) / cells.columns; };
  // Up-facing: cross(b - a, c - a) points to +y when c lies towards +z.
  const int up = (z(b) - z(a)) * (x(c) - x(a)) - (x(b) - x(a)) * (z(c) - z(a));
  if (up == 0) return;
  if (up > 0) {
    indices.insert(indices.end(), {a, b, c});
  } else {
    indices.insert(indices.end(), {a, c, b});
  }
}

// The samples round a square of the grid from (x0, z0) to (x1, z1), `step` apart, in order
// round it from its (x0, z0) corner; with each one's share of the way round.
void Loop(const ChunkCells& cells, int x0, int z0, int x1, int z1, int step, std::vector<uint32_t>& loop,
          std::vector<float>& along) {
  const int side = x1 - x0;
  loop.clear();
  along.clear();
  auto add = [&](int x, int z, int travelled) {
    loop.push_back(cells.At(x, z));
    along.push_back(static_cast<float>(travelled) / (4 * side));
  };
  for (int d = 0; d < side; d += step) add(x0 + d, z0, d);
  for (int d = 0; d < side; d += step) add(x1, z0 + d, side + d);
  for (int d = 0; d < side; d += step) add(x1 - d, z1, 2 * side + d);
  for (int d = 0; d < side; d += step) add(x0, z1 - d, 3 * side + d);
}

// A chunk with every second sample inside, for far away: its edges keep every sample, so
// it meets any neighbour, coarse or not, without a gap. A ring of triangles joins the
// edge to the coarser inside.
void CoarseChunkIndices(const ChunkCells& cells, std::vector<uint32_t>& indices) {
  for (int z = cells.z0 + 2; z < cells.z1 - 2; z += 2) {
    for (int x = cells.x0 + 2; x < cells.x1 - 2; x += 2) {
      const uint32_t a = cells.At(x, z), b = cells.At(x + 2, z), c = cells.At(x, z + 2), d = cells.At(x + 2, z + 2);
      AddUpTriangle(indices, cells, a, c, d);
      AddUpTriangle(indices, cells, a, d, b);
    }
  }
  std::vector<uint32_t> outer, inner;
  std::vector<float> outerAlong, innerAlong;
  Loop(cells, cells.x0, cells.z0, cells.x1, cells.z1, 1, outer, outerAlong);
  Loop(cells, cells.x0 + 2, cells.z0 + 2, cells.x1 - 2, cells.z1 - 2, 2, inner, innerAlong);
  // Zip the two loops together, stepping on along whichever comes next on the way round.
  const size_t outerCount = outer.size(), innerCount = inner.size();
  size_t o = 0, i = 0;
  while (o < outerCount || i < innerCount) {
    const float nextOuter = o < outerCount ? (o + 1 < outerCount ? outerAlong[o + 1] : 1.0f) : 2.0f;
    const float nextInner = i < innerCount ? (i + 1 < innerCount ? innerAlong[i + 1] : 1.0f) : 2.0f;
    if (nextOuter <= nextInner) {
      AddUpTriangle(indices, cells, outer[o % outerCount], outer[(o + 1) % outerCount], inner[i % innerCount]);
      ++o;
    } else {
      AddUpTriangle(indices, cells, outer[o % outerCount], inner[(i + 1) % innerCount], inner[i % innerCount]);
      ++i;
    }
  }
}

// Image rows run from the far edge (+z) down; terrain rows from -z up.
int RowFromBack(const Image& image, int row) { return image.height - 1 - row; }

void FillHeights(TerrainData& data, const Image& image) {
  data.heightColumns = image.width;
  data.heightRows = image.height;
  data.heights.resize(static_cast<size_t>(image.width) * image.height);
  for (int z = 0; z < image.height; ++z) {
    for (int x = 0; x < image.width; ++x) {
      data.heights[static_cast<size_t>(z) * image.width + x] = image.At(x, RowFromBack(image, z)).x / 255.0f;
    }
  }
}

void FillMix(TerrainData& data, const Image& image, int layerCount) {
  data.mixWidth = image.width;
  data.mixHeight = image.height;
  data.mixLayers = std::max(1, layerCount);
  data.mixWeights.assign(static_cast<size_t>(image.width) * image.height * data.mixLayers, 0.0f);
  for (int z = 0; z < image.height; ++z) {
    for (int x = 0; x < image.width; ++x) {
      glm::u8vec4 p = image.At(x, RowFromBack(image, z));
      for (int layer = 0; layer < std::min(4, data.mixLayers); ++layer) {
        data.mixWeights[(static_cast<size_t>(z) * image.width + x) * data.mixLayers + layer] = p[layer] / 255.0f;
      }
    }
  }
}

void UseFlatHeights(TerrainData& data) {
  data.heightColumns = data.heightRows = 2;
  data.heights.assign(4, 0.0f);
}

void UseSingleLayerMix(TerrainData& data, int layerCount) {
  data.mixWidth = data.mixHeight = 1;
  data.mixLayers = std::max(1, layerCount);
  data.mixWeights.assign(data.mixLayers, 0.0f);
  data.mixWeights[0] = 1.0f;
}

float SampleHeight01(const TerrainData& data, float u, float v) {
  if (data.heights.empty()) return 0.0f;
  float fx = std::clamp(u, 0.0f, 1.0f) * (data.heightColumns - 1);
  float fz = std::clamp(v, 0.0f, 1.0f) * (data.heightRows - 1);
  int x0 = static_cast<int>(fx), z0 = static_cast<int>(fz);
  int x1 = std::min(x0 + 1, data.heightColumns - 1), z1 = std::min(z0 + 1, data.heightRows - 1);
  float tx = fx - x0, tz = fz - z0;
  auto h = [&](int x, int z) { return data.heights[static_cast<size_t>(z) * data.heightColumns + x]; };
  float a = h(x0, z0) + (h(x1, z0) - h(x0, z0)) * tx;
  float b = h(x0, z1) + (h(x1, z1) - h(x0, z1)) * tx;
  return a + (b - a) * tz;
}

}  // namespace

void TerrainLayer::Describe(Fields& f) {
  f.Add("texture", &TerrainLayer::texture).Add("tileSize", &TerrainLayer::tileSize);
}

void Terrain::Describe(Fields& f) {
  f.Add("size", &Terrain::size)
      .Add("heightMap", &Terrain::heightMap)
      .Add("mixMap", &Terrain::mixMap)
      .Add("layers", &Terrain::layers)
      .Add("castShadows", &Terrain::castShadows)
      .Add("data", &Terrain::data_);
}

Terrain* Terrain::Active() {
  RenderSystem* system = RenderSystem::Existing();
  return system && !system->terrains().empty() ? system->terrains().front() : nullptr;
}

void Terrain::OnCreate() { EnsureData(); }

void Terrain::OnEnable() { RenderSystem::Current().Add(*this); }

void Terrain::OnDisable() {
  if (RenderSystem* system = RenderSystem::Existing()) system->Remove(*this);
}

const std::shared_ptr<const TerrainData>& Terrain::data() const {
  EnsureData();
  return data_;
}

void Terrain::EnsureData() const {
  // Maps are read again when their names change (fields set after the component was made).
  if (data_ && data_->heightSource == heightMap && data_->mixSource == mixMap) return;
  auto data = data_ ? std::make_shared<TerrainData>(*data_) : std::make_shared<TerrainData>();
  Image image;
  if (!data_ || data->heightSource != heightMap) {
    if (!heightMap.empty() && LoadMap(heightMap, image)) {
      FillHeights(*data, image);
    } else {
      UseFlatHeights(*data);
    }
    data->heightSource = heightMap;
  }
  if (!data_ || data->mixSource != mixMap) {
    if (!mixMap.empty() && LoadMap(mixMap, image)) {
      FillMix(*data, image, layerCount());
    } else {
      UseSingleLayerMix(*data, layerCount());
    }
    data->mixSource = mixMap;
  }
  RebuildSurface(*data);
  data_ = std::move(data);
}

std::shared_ptr<TerrainData> Terrain::EditableData() {
  EnsureData();
  // Copies share the data; changing one terrain must not change the others.
  auto copy = std::make_shared<TerrainData>(*data_);
  data_ = copy;
  return copy;
}

void Terrain::SetHeights(int columns, int rows, std::vector<float> heights) {
  if (columns < 2 || rows < 2 || heights.size() != static_cast<size_t>(columns) * rows) {
    spdlog::error("Terrain {}: {} heights do not fill {} x {} samples", name(), heights.size(), columns, rows);
    return;
  }
  auto data = EditableData();
  data->heightColumns = columns;
  data->heightRows = rows;
  data->heights = std::move(heights);
  RebuildSurface(*data);
}

void Terrain::SetMixMap(int width, int height, int layerCount, std::vector<float> weights) {
  if (width < 1 || height < 1 || layerCount < 1 || weights.size() != static_cast<size_t>(width) * height * layerCount) {
    spdlog::error("Terrain {}: {} weights do not fill {} x {} cells of {} layers", name(), weights.size(), width,
                  height, layerCount);
    return;
  }
  auto data = EditableData();
  data->mixWidth = width;
  data->mixHeight = height;
  data->mixLayers = layerCount;
  data->mixWeights = std::move(weights);
  RebuildSurface(*data);
}

void Terrain::FindFirstLayerChunks(TerrainData& data, const Image& mix) {
  data.chunkFirstLayerOnly.assign(data.chunkBounds.size(), 0);
  for (int chunk = 0; chunk < data.chunkCount(); ++chunk) {
    const Bounds& box = data.chunkBounds[chunk];
    // A filtered lookup at u reads the texels either side of u * width - 0.5; the image's
    // rows run from the far (+z) edge.
    auto texel = [](float at, int count) { return static_cast<int>(std::floor(at * count - 0.5f)); };
    const int x0 = texel(box.min.x, mix.width), x1 = texel(box.max.x, mix.width) + 1;
    const int z0 = texel(box.min.z, mix.height), z1 = texel(box.max.z, mix.height) + 1;
    data.chunkFirstLayerOnly[chunk] = OnlyFirstLayer(mix, x0, x1, mix.height - 1 - z1, mix.height - 1 - z0);
  }
}

void Terrain::RebuildSurface(TerrainData& data) const {
  int columns = std::clamp(data.heightColumns, 2, kMaxSurfaceSamples);
  int rows = std::clamp(data.heightRows, 2, kMaxSurfaceSamples);
  auto mesh = std::make_shared<Mesh>("Terrain");
  for (int z = 0; z < rows; ++z) {
    for (int x = 0; x < columns; ++x) {
      float u = static_cast<float>(x) / (columns - 1), v = static_cast<float>(z) / (rows - 1);
      // Unit square and unit height; the renderer scales by `size`, so resizing needs no rebuild.
      mesh->vertices.push_back({u, SampleHeight01(data, u, v), v});
      mesh->uvs.push_back({u, v});
    }
  }
  const int chunkColumns = (columns - 2) / kChunkCells + 1, chunkRows = (rows - 2) / kChunkCells + 1;
  data.surfaceColumns = columns;
  data.surfaceRows = rows;
  data.chunkColumns = chunkColumns;
  data.chunkBounds.clear();
  std::vector<ChunkCells> chunks;
  for (int cz = 0; cz < chunkRows; ++cz) {
    for (int cx = 0; cx < chunkColumns; ++cx) {
      const ChunkCells& cells = chunks.emplace_back(ChunkCells{cx * kChunkCells, cz * kChunkCells,
                                                               std::min((cx + 1) * kChunkCells, columns - 1),
                                                               std::min((cz + 1) * kChunkCells, rows - 1), columns});
      auto& indices = mesh->subMeshes.emplace_back().indices;
      Bounds& box = data.chunkBounds.emplace_back();
      for (int z = cells.z0; z < cells.z1; ++z) {
        for (int x = cells.x0; x < cells.x1; ++x) {
          uint32_t a = cells.At(x, z), b = a + 1, c = a + columns, d = c + 1;
          // Up-facing: cross(b - a, c - a) points to +y when c lies towards +z.
          indices.insert(indices.end(), {a, c, d, a, d, b});
          for (uint32_t corner : {a, b, c, d}) box.Encapsulate(mesh->vertices[corner]);
        }
      }
    }
  }
  // The normals are the full grid's, so a far chunk drawn coarser takes the light alike.
  mesh->RecalculateNormals();
  for (size_t chunk = 0; chunk < chunks.size(); ++chunk) {
    const ChunkCells& cells = chunks[chunk];
    auto& coarse = mesh->subMeshes.emplace_back().indices;
    const bool square = cells.x1 - cells.x0 == kChunkCells && cells.z1 - cells.z0 == kChunkCells;
    if (square) {
      CoarseChunkIndices(cells, coarse);
    } else {
      coarse = mesh->subMeshes[chunk].indices;  // a short chunk at the far edges stays as it is
    }
  }
  mesh->Changed();
  data.mesh = std::move(mesh);

  Image mix(data.mixWidth, data.mixHeight);
  for (int z = 0; z < data.mixHeight; ++z) {
    for (int x = 0; x < data.mixWidth; ++x) {
      glm::u8vec4 p(0);
      for (int layer = 0; layer < std::min(4, data.mixLayers); ++layer) {
        float w = data.mixWeights[(static_cast<size_t>(z) * data.mixWidth + x) * data.mixLayers + layer];
        p[layer] = static_cast<uint8_t>(std::clamp(w, 0.0f, 1.0f) * 255.0f + 0.5f);
      }
      mix.Set(x, data.mixHeight - 1 - z, p);  // images run top-down; the top is the far (+z) edge
    }
  }
  FindFirstLayerChunks(data, mix);
  data.mixTexture = Texture::FromImage("TerrainMix", std::move(mix));
  data.mixTexture->wrap = TextureWrap::Clamp;
  data.mixTexture->mipmaps = false;
}

glm::vec3 Terrain::position() const { return node().position(); }
int Terrain::mixMapWidth() const { return data()->mixWidth; }
int Terrain::mixMapHeight() const { return data()->mixHeight; }

std::vector<float> Terrain::MixWeights(int x, int z) const {
  const TerrainData& d = *data();
  std::vector<float> weights(std::max(layerCount(), 1), 0.0f);
  x = std::clamp(x, 0, d.mixWidth - 1);
  z = std::clamp(z, 0, d.mixHeight - 1);
  size_t base = (static_cast<size_t>(z) * d.mixWidth + x) * d.mixLayers;
  for (int layer = 0; layer < std::min<int>(weights.size(), d.mixLayers); ++layer)
    weights[layer] = d.mixWeights[base + layer];
  return weights;
}

std::vector<float> Terrain::MixWeightsAt(const glm::vec3& world) const {
  glm::vec3 p = position();
  int x = static_cast<int>((world.x - p.x) / size.x * mixMapWidth());
  int z = static_cast<int>((world.z - p.z) / size.z * mixMapHeight());
  return MixWeights(x, z);
}

int Terrain::DominantLayerAt(const glm::vec3& world) const {
  std::vector<float> weights = MixWeightsAt(world);
  int best = 0;
  for (int i = 1; i < static_cast<int>(weights.size()); ++i) {
    if (weights[i] > weights[best]) best = i;
  }
  return best;
}

float Terrain::HeightAt(const glm::vec3& world) const {
  glm::vec3 p = position();
  float u = size.x != 0 ? (world.x - p.x) / size.x : 0.0f;
  float v = size.z != 0 ? (world.z - p.z) / size.z : 0.0f;
  return p.y + SampleHeight01(*data(), u, v) * size.y;
}

MOLTARRA_COMPONENT(Terrain);

}  // namespace engine
