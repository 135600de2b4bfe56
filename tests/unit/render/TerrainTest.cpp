#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "RenderFixture.h"
#include "platform/core/Node.h"
#include "platform/render/Terrain.h"
#include "support/LogCapture.h"

namespace moltarra::testing {

using testing_support::LogCapture;
namespace {

using engine::Terrain;

class TerrainTest : public RenderFixture {
 protected:
  Terrain* MakeTerrain(glm::vec3 position, glm::vec3 size) {
    auto* object = engine::CreateObject("Terrain");
    object->node().SetPosition(position);
    auto* terrain = object->AddComponent<Terrain>();
    terrain->size = size;
    terrain->layers.resize(3);
    return terrain;
  }
};

// The surface is drawn in square chunks: together they hold every cell of the grid
// once, and each chunk's box holds its own triangles.
TEST_F(TerrainTest, TheSurfaceChunksCoverEveryCellOnceWithinTheirBoxes) {
  struct Case {
    int columns, rows, chunks;
  };
  for (const Case& c : {Case{2, 2, 1}, Case{17, 17, 1}, Case{18, 5, 2}, Case{129, 129, 64}, Case{40, 70, 15}}) {
    SCOPED_TRACE(::testing::Message() << c.columns << " x " << c.rows);
    Terrain* terrain = MakeTerrain({0, 0, 0}, {100, 10, 100});
    std::vector<float> heights(static_cast<size_t>(c.columns) * c.rows);
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>(i % 7) / 7.0f;
    terrain->SetHeights(c.columns, c.rows, heights);
    const engine::TerrainData& data = *terrain->data();
    const engine::Mesh& mesh = *data.mesh;
    ASSERT_EQ(data.chunkCount(), c.chunks);
    ASSERT_EQ(mesh.subMeshCount(), 2 * c.chunks);  // each chunk, then each drawn coarser
    std::vector<int> cellUses(static_cast<size_t>(c.columns - 1) * (c.rows - 1), 0);
    for (int chunk = 0; chunk < data.chunkCount(); ++chunk) {
      const auto& indices = mesh.subMeshes[chunk].indices;
      EXPECT_FALSE(indices.empty()) << "chunk " << chunk;
      for (size_t t = 0; t < indices.size(); t += 6) {  // two triangles a cell, the first index its corner
        uint32_t corner = indices[t];
        ++cellUses[(corner / c.columns) * (c.columns - 1) + corner % c.columns];
      }
      for (uint32_t index : indices) {
        EXPECT_TRUE(data.chunkBounds[chunk].Contains(mesh.vertices[index])) << "chunk " << chunk;
      }
    }
    EXPECT_EQ(std::count(cellUses.begin(), cellUses.end(), 1), static_cast<long>(cellUses.size()));
    engine::Destroy(&terrain->object());
  }
}

// A chunk drawn coarser covers the same ground facing up, with fewer triangles, and keeps
// every sample along its edges: its outline is the chunk's own, cell edge by cell edge, so
// it meets any neighbour, coarse or not, without a gap.
TEST_F(TerrainTest, CoarseChunksCoverTheirChunkWithTheSameEdges) {
  struct Case {
    int columns, rows;
    bool coarser;  // chunks of 16 x 16 cells are; the short ones at the far edges stay as they are
  };
  for (const Case& c : {Case{129, 129, true}, Case{33, 17, true}, Case{18, 5, false}}) {
    SCOPED_TRACE(::testing::Message() << c.columns << " x " << c.rows);
    Terrain* terrain = MakeTerrain({0, 0, 0}, {100, 10, 100});
    std::vector<float> heights(static_cast<size_t>(c.columns) * c.rows);
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>(i % 5) / 5.0f;
    terrain->SetHeights(c.columns, c.rows, heights);
    const engine::TerrainData& data = *terrain->data();
    const engine::Mesh& mesh = *data.mesh;
    auto grid = [&](uint32_t index) { return glm::ivec2(index % c.columns, index / c.columns); };
    // The edges that only one triangle uses (the outline), and the area in cells.
    auto outline = [&](const std::vector<uint32_t>& indices, double& area) {
      std::map<std::pair<uint32_t, uint32_t>, int> edges;
      area = 0;
      for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        glm::ivec2 a = grid(indices[t]), b = grid(indices[t + 1]), d = grid(indices[t + 2]);
        const int up = (b.y - a.y) * (d.x - a.x) - (b.x - a.x) * (d.y - a.y);
        EXPECT_GT(up, 0) << "triangle " << t / 3 << " does not face up";
        area += up / 2.0;
        for (int k = 0; k < 3; ++k) {
          uint32_t p = indices[t + k], q = indices[t + (k + 1) % 3];
          ++edges[{std::min(p, q), std::max(p, q)}];
        }
      }
      std::set<std::pair<uint32_t, uint32_t>> border;
      for (const auto& [edge, uses] : edges) {
        if (uses == 1) border.insert(edge);
      }
      return border;
    };
    for (int chunk = 0; chunk < data.chunkCount(); ++chunk) {
      SCOPED_TRACE(::testing::Message() << "chunk " << chunk);
      const auto& fine = mesh.subMeshes[chunk].indices;
      const auto& coarse = mesh.subMeshes[data.CoarseSubMesh(chunk)].indices;
      double fineArea = 0, coarseArea = 0;
      EXPECT_EQ(outline(coarse, coarseArea), outline(fine, fineArea));
      EXPECT_DOUBLE_EQ(coarseArea, fineArea);
      const bool square = fine.size() == 16u * 16u * 6u;
      if (c.coarser && square) {
        EXPECT_LT(coarse.size() * 3, fine.size());
      } else {
        EXPECT_EQ(coarse, fine);
      }
    }
    engine::Destroy(&terrain->object());
  }
}

TEST_F(TerrainTest, WeightsComeFromTheCellUnderThePoint) {
  Terrain* terrain = MakeTerrain({-50, 0, 100}, {200, 10, 100});
  // A 4 x 2 map of three layers; cell (x, z) holds weights (x, z, 0.5).
  std::vector<float> weights;
  for (int z = 0; z < 2; ++z) {
    for (int x = 0; x < 4; ++x) weights.insert(weights.end(), {float(x), float(z), 0.5f});
  }
  terrain->SetMixMap(4, 2, 3, weights);
  ASSERT_EQ(terrain->mixMapWidth(), 4);
  ASSERT_EQ(terrain->mixMapHeight(), 2);
  struct Case {
    glm::vec3 world;
    int x, z;
  };
  // Cells are 50 m along x and 50 m along z from the corner at (-50, 100).
  for (Case c : {Case{{-50, 0, 100}, 0, 0}, Case{{-0.1f, 0, 149.9f}, 0, 0}, Case{{0.0f, 5, 150.0f}, 1, 1},
                 Case{{149.9f, 0, 120}, 3, 0}, Case{{10, 0, 199}, 1, 1},
                 // Truncation towards zero keeps points just outside the first cell in it...
                 Case{{-60, 0, 90}, 0, 0},
                 // ...and points past the far edge read the edge cells.
                 Case{{400, 0, 400}, 3, 1}}) {
    std::vector<float> w = terrain->MixWeightsAt(c.world);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0], float(c.x)) << c.world.x << ", " << c.world.z;
    EXPECT_EQ(w[1], float(c.z)) << c.world.x << ", " << c.world.z;
    EXPECT_EQ(w[2], 0.5f);
  }
}

// A chunk whose mix map shows only the first layer, the cells a filtered lookup at its edges
// reads included, is drawn reading that layer alone; paint anywhere it can show keeps the mix.
TEST_F(TerrainTest, ChunksThatShowOnlyTheFirstLayerAreKnown) {
  struct Case {
    const char* what;
    std::vector<glm::ivec2> painted;  // cells given the second layer
    std::vector<char> firstOnly;      // per chunk: -z row first, x fastest
  };
  // 33 x 33 samples: 2 x 2 chunks of 16 cells; the mix map's 32 x 32 cells lie one on each.
  const Case cases[] = {
      {"nothing painted", {}, {1, 1, 1, 1}},
      {"inside the first chunk", {{3, 3}}, {0, 1, 1, 1}},
      {"the first chunk's last column", {{15, 3}}, {0, 0, 1, 1}},
      {"the next chunk's first column", {{16, 3}}, {0, 0, 1, 1}},
      {"two cells into the next chunk", {{17, 3}}, {1, 0, 1, 1}},
      {"the next row's first cell", {{3, 16}}, {0, 1, 0, 1}},
      {"where all four meet", {{16, 16}}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terrain* terrain = MakeTerrain({0, 0, 0}, {320, 10, 320});
    terrain->SetHeights(33, 33, std::vector<float>(33 * 33, 0.0f));
    std::vector<float> mix(32 * 32 * 2, 0.0f);
    for (int cell = 0; cell < 32 * 32; ++cell) mix[cell * 2] = 1.0f;
    for (glm::ivec2 p : c.painted) {
      mix[(p.y * 32 + p.x) * 2] = 0.0f;
      mix[(p.y * 32 + p.x) * 2 + 1] = 1.0f;
    }
    terrain->SetMixMap(32, 32, 2, mix);
    ASSERT_EQ(terrain->data()->chunkCount(), 4);
    EXPECT_EQ(terrain->data()->chunkFirstLayerOnly, c.firstOnly);
  }
}

TEST_F(TerrainTest, DominantLayerIsTheFirstHeaviestOrLayerZero) {
  Terrain* terrain = MakeTerrain({0, 0, 0}, {30, 1, 10});
  terrain->SetMixMap(3, 1, 3,
                     {0.2f, 0.7f, 0.1f,    // layer 1
                      0.4f, 0.1f, 0.4f,    // tie: the lower layer
                      0.0f, 0.0f, 0.0f});  // nothing painted
  EXPECT_EQ(terrain->DominantLayerAt({5, 0, 5}), 1);
  EXPECT_EQ(terrain->DominantLayerAt({15, 0, 5}), 0);
  EXPECT_EQ(terrain->DominantLayerAt({25, 0, 5}), 0);
}

TEST_F(TerrainTest, HeightsBlendBetweenSamples) {
  Terrain* terrain = MakeTerrain({10, 2, 10}, {20, 8, 20});
  terrain->SetHeights(2, 2, {0.0f, 1.0f, 0.5f, 0.5f});  // rows from -z: (0, 1), then (0.5, 0.5)
  EXPECT_FLOAT_EQ(terrain->HeightAt({10, 0, 10}), 2.0f);
  EXPECT_FLOAT_EQ(terrain->HeightAt({30, 0, 10}), 10.0f);
  EXPECT_FLOAT_EQ(terrain->HeightAt({20, 0, 10}), 6.0f);
  EXPECT_FLOAT_EQ(terrain->HeightAt({20, 0, 20}), 6.0f);
  EXPECT_FLOAT_EQ(terrain->HeightAt({10, 0, 30}), 6.0f);
  EXPECT_FLOAT_EQ(terrain->HeightAt({-100, 0, 10}), 2.0f) << "clamped to the edge";
}

TEST_F(TerrainTest, CopiesShareTheirDataUntilOneChanges) {
  Terrain* terrain = MakeTerrain({0, 0, 0}, {10, 1, 10});
  terrain->SetMixMap(1, 1, 3, {0, 0, 1});
  auto* copy = engine::Instantiate(terrain->object())->GetComponent<Terrain>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->data(), terrain->data());
  EXPECT_EQ(copy->layerCount(), 3);
  copy->SetMixMap(1, 1, 3, {1, 0, 0});
  EXPECT_EQ(copy->DominantLayerAt({1, 0, 1}), 0);
  EXPECT_EQ(terrain->DominantLayerAt({1, 0, 1}), 2);
}

TEST_F(TerrainTest, MapsLoadFromPicturesWithTheFarEdgeAtTheTop) {
  engine::Image mix(2, 2, {0, 0, 0, 0});
  mix.Set(0, 0, {0, 255, 0, 0});  // top left: far (+z) edge, low x: layer 1
  mix.Set(1, 1, {0, 0, 0, 255});  // bottom right: near edge, high x: layer 3
  WritePng("textures/track_mix.png", mix);
  engine::Image heights(2, 2, {0, 0, 0, 255});
  heights.Set(0, 0, {255, 255, 255, 255});  // high at the far, low-x corner
  WritePng("textures/track_height.png", heights);

  auto* object = engine::CreateObject("Terrain");
  auto* terrain = object->AddComponent<Terrain>();
  terrain->size = {10, 4, 10};
  terrain->layers.resize(4);
  terrain->mixMap = "track_mix";
  terrain->heightMap = "track_height";
  EXPECT_EQ(terrain->DominantLayerAt({1, 0, 9}), 1);
  EXPECT_EQ(terrain->DominantLayerAt({9, 0, 1}), 3);
  EXPECT_EQ(terrain->DominantLayerAt({1, 0, 1}), 0);
  EXPECT_FLOAT_EQ(terrain->HeightAt({0, 0, 10}), 4.0f);
  EXPECT_FLOAT_EQ(terrain->HeightAt({10, 0, 0}), 0.0f);
}

TEST_F(TerrainTest, MissingMapsAndBadDataAreReported) {
  LogCapture log;
  auto* object = engine::CreateObject("Terrain");
  auto* terrain = object->AddComponent<Terrain>();
  terrain->mixMap = "no_such_map";
  terrain->layers.resize(2);
  EXPECT_EQ(terrain->DominantLayerAt({0, 0, 0}), 0);
  EXPECT_FLOAT_EQ(terrain->HeightAt({5, 0, 5}), 0.0f);
  terrain->SetHeights(3, 3, {1, 2});
  ASSERT_EQ(log.errors().size(), 2u);
  EXPECT_NE(log.errors()[0].find("no_such_map"), std::string::npos);
}

// A PNG that is only its header: it claims the given size and holds no pixels.
std::string PngHeaderClaiming(uint32_t width, uint32_t height) {
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  auto u32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(v >> shift);
  };
  u32(13);
  bytes += "IHDR";
  u32(width);
  u32(height);
  bytes += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey
  u32(0);                                           // the checksum, which the reader does not need to get this far
  u32(0);
  bytes += "IEND";
  u32(0);
  return bytes;
}

TEST_F(TerrainTest, PicturesClaimingHugeSizesAreRefusedFromTheirHeader) {
  struct Case {
    uint32_t width, height;
  };
  for (Case c : {Case{30000, 30000}, Case{8193, 16}, Case{16, 1u << 20}, Case{8000, 8000}}) {
    std::string size = std::to_string(c.width) + " x " + std::to_string(c.height) + " pixels";
    SCOPED_TRACE(size);
    WriteFile("textures/huge.png", PngHeaderClaiming(c.width, c.height));
    LogCapture log;
    auto* terrain = MakeTerrain({0, 0, 0}, {10, 4, 10});
    terrain->heightMap = "huge";
    EXPECT_FLOAT_EQ(terrain->HeightAt({5, 0, 5}), 0.0f);
    ASSERT_EQ(log.errors().size(), 1u) << log.text();
    EXPECT_NE(log.errors()[0].find("claims " + size), std::string::npos) << log.text();
  }
}

}  // namespace
}  // namespace moltarra::testing
