/*
 * These tests write small pictures and material files into the fixture's folder, load them by name
 * and check both the values and the identity of what comes back. Textures and materials are cached
 * by name, so pointer equality stands for "the same asset", and a failed load is reported once
 * however often it is repeated. The renderer tests build on that sharing: renderers hold the same
 * material until one asks for its own through material(), which copies it for that renderer alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "RenderFixture.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshShapes.h"
#include "platform/render/MeshSource.h"
#include "platform/render/Texture.h"
#include "support/LogCapture.h"

namespace moltarra::testing {

using testing_support::LogCapture;
namespace {

using engine::Image;
using engine::Material;
using engine::Texture;

class TextureTest : public RenderFixture {};

TEST_F(TextureTest, LoadsByNameOnceWhateverTheSpelling) {
  // Width and height differ and the odd pixel sits in the last corner, so swapped axes or a
  // flipped row order would show.
  Image image(4, 2, {10, 20, 30, 255});
  image.Set(3, 1, {200, 100, 50, 255});
  WritePng("textures/vexl-t1.png", image);
  auto texture = Texture::Load("vexl-t1");
  ASSERT_FALSE(texture->isStandIn());
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->image().At(3, 1), glm::u8vec4(200, 100, 50, 255));
  // One texture per name, so surfaces can be told apart by pointer.
  EXPECT_EQ(Texture::Load("textures/vexl-t1.png"), texture);
  // TryLoad answers from the same cache as Load, so it gives the same object and not a second
  // copy.
  EXPECT_EQ(Texture::TryLoad("vexl-t1"), texture);
}

TEST_F(TextureTest, MissingOrBrokenTexturesGiveTheStandInWithOneErrorEach) {
  WriteFile("textures/broken.png", "this is no picture");
  LogCapture log;
  // Six loads of two bad names must log two lines: the failure is remembered under each name. The
  // order of the lines follows the first round, the missing file before the unreadable one.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Texture::Load("biker_t09")->isStandIn());
    EXPECT_TRUE(Texture::Load("broken")->isStandIn());
  }
  ASSERT_EQ(log.errors().size(), 2u);
  EXPECT_NE(log.errors()[0].find("\"biker_t09\""), std::string::npos);
  EXPECT_NE(log.errors()[1].find("\"broken\""), std::string::npos);

  // The stand-in is a magenta and black check.
  const Image& check = Texture::StandIn()->image();
  EXPECT_EQ(check.At(0, 0), glm::u8vec4(255, 0, 255, 255));
  // Eight pixels along one axis change the colour and eight along both bring it back, which tells
  // a check from stripes.
  EXPECT_EQ(check.At(8, 0), glm::u8vec4(0, 0, 0, 255));
  EXPECT_EQ(check.At(8, 8), glm::u8vec4(255, 0, 255, 255));
}

// Picture files from outside may carry an empty data chunk before the real ones; the reader
// must take the picture as it is and never trip over the empty chunk.
TEST_F(TextureTest, AnEmptyDataChunkBeforeThePictureLeavesItWhole) {
  Image image(3, 2, {10, 20, 30, 255});
  image.Set(2, 1, {200, 100, 50, 255});
  WritePng("textures/plain.png", image);
  std::ifstream in(assets_ / "textures/plain.png", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t firstData = bytes.find("IDAT");
  ASSERT_NE(firstData, std::string::npos);
  // Length 0, type "IDAT", no data, and the chunk's check sum.
  const std::string emptyChunk("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);
  // A PNG chunk starts with its four-byte length, and find() gave the position of the type after
  // it, so the new chunk goes in four bytes earlier. Inserting at firstData itself would split the
  // real chunk's length from its type.
  bytes.insert(firstData - 4, emptyChunk);

  Image decoded;
  std::string error;
  // Decoding straight from memory keeps the texture cache and the file on disk out of this test.
  ASSERT_TRUE(Image::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded, error)) << error;
  EXPECT_EQ(decoded.width, 3);
  EXPECT_EQ(decoded.height, 2);
  EXPECT_EQ(decoded.At(2, 1), glm::u8vec4(200, 100, 50, 255));
}

TEST_F(TextureTest, TryLoadIsQuietAndEmptyForMissingTextures) {
  LogCapture log;
  EXPECT_EQ(Texture::TryLoad("biker_t07"), nullptr);
  EXPECT_TRUE(log.errors().empty());
}

class MaterialTest : public RenderFixture {};

TEST_F(MaterialTest, ReadsItsFileUnderAnyOfItsNames) {
  WritePng("textures/ghost.png", Image(2, 2, {255, 255, 255, 255}));
  WriteFile("materials/GhostMaterial.json", R"({"color": [0.5, 0.8, 1.0, 0.4], "renderMode": "Transparent",
      "texture": "ghost", "textureScale": [2, 3], "lit": false, "doubleSided": true})");
  auto ghost = Material::Load("Material/GhostMaterial");
  EXPECT_EQ(ghost->name, "GhostMaterial");
  EXPECT_EQ(ghost->color, glm::vec4(0.5f, 0.8f, 1.0f, 0.4f));
  EXPECT_EQ(ghost->renderMode, engine::RenderMode::Transparent);
  EXPECT_EQ(ghost->texture, Texture::Load("ghost"));
  EXPECT_EQ(ghost->textureScale, glm::vec2(2, 3));
  EXPECT_FALSE(ghost->lit);
  EXPECT_TRUE(ghost->doubleSided);
  // The file has no key for shadows, so this answer is not read from it.
  EXPECT_FALSE(ghost->castsShadows());
  EXPECT_EQ(Material::Load("GhostMaterial"), ghost);
}

TEST_F(MaterialTest, FaultsAreReportedAndTheRestStillLoads) {
  WriteFile("materials/Road.json", R"({"color": "grey", "renderMode": "Shiny", "specular": 0.5})");
  // The closing parenthesis ends the raw string and is not part of the file, so the JSON breaks
  // off inside the array after the second 1.
  WriteFile("materials/Broken.json", R"({"color": [1, 1)");
  LogCapture log;
  auto road = Material::Load("Road");
  // The two bad fields, a word for a colour and an unknown mode, cost one error each and keep
  // their defaults, while the valid field beside them is still read.
  EXPECT_FLOAT_EQ(road->specular, 0.5f);
  EXPECT_EQ(road->color, glm::vec4(1.0f));
  EXPECT_EQ(road->renderMode, engine::RenderMode::Opaque);
  EXPECT_EQ(log.errors().size(), 2u);

  auto broken = Material::Load("Broken");
  auto missing = Material::Load("Material/Nowhere");
  Material::Load("Material/Nowhere");
  // Two errors from Road, one from Broken and one from Nowhere make four; the second load of
  // Nowhere adds none.
  EXPECT_EQ(log.errors().size(), 4u);
  // The fallback: plain, white, lit, opaque, under the asked name.
  EXPECT_EQ(missing->name, "Nowhere");
  EXPECT_EQ(missing->color, glm::vec4(1.0f));
  EXPECT_EQ(missing->renderMode, engine::RenderMode::Opaque);
  EXPECT_TRUE(missing->lit);
  EXPECT_EQ(broken->name, "Broken");
}

class RendererMaterialTest : public RenderFixture {
 protected:
  engine::MeshRenderer* MakeRenderer(const char* name) {
    auto* object = engine::CreateObject(name);
    object->AddComponent<engine::MeshSource>()->SetMesh(engine::MeshShapes::Box());
    return object->AddComponent<engine::MeshRenderer>();
  }
};

TEST_F(RendererMaterialTest, OwnMaterialCopiesLeaveOtherRenderersAlone) {
  auto shared = std::make_shared<Material>();
  auto* bike = MakeRenderer("bike");
  auto* rider = MakeRenderer("rider");
  bike->SetMaterial(shared);
  rider->SetMaterial(shared);

  // The first call to material() replaces the bike's slot with a private copy, so the new texture
  // reaches neither the shared original nor the rider. Reading through firstMaterial() makes no
  // copy.
  engine::Material* own = bike->material();
  own->texture = Texture::White();
  EXPECT_EQ(bike->material(), own) << "the copy is made once";
  EXPECT_EQ(shared->texture, nullptr);
  EXPECT_EQ(rider->firstMaterial(), shared);
  // The bike has one slot, so index 1 gives null and no new slot.
  EXPECT_EQ(bike->material(1), nullptr);
}

TEST_F(RendererMaterialTest, CopiesShareMeshAndMaterialsUntilTheyMakeTheirOwn) {
  auto* bike = MakeRenderer("bike");
  auto paint = std::make_shared<Material>();
  bike->SetMaterials({paint, paint});
  auto* copy = engine::Instantiate(bike->object());
  auto* copiedRenderer = copy->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(copiedRenderer, nullptr);
  EXPECT_EQ(copy->GetComponent<engine::MeshSource>()->mesh(), bike->GetComponent<engine::MeshSource>()->mesh());
  ASSERT_EQ(copiedRenderer->materialCount(), 2);
  EXPECT_EQ(copiedRenderer->materials()[1], paint);

  // This recolours the bike's private copy. The instantiated object still holds the untouched
  // paint, so its own copy, made on the next line, starts out white.
  bike->material()->color = {1, 0, 0, 1};
  engine::Material* copyOwn = copiedRenderer->material();
  EXPECT_NE(copyOwn, bike->material());
  EXPECT_EQ(copyOwn->color, glm::vec4(1.0f));
}

TEST_F(RendererMaterialTest, SubMeshesTakeTheirOwnSlots) {
  auto* renderer = MakeRenderer("track");
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->Append(*engine::MeshShapes::Box());
  mesh->Append(*engine::MeshShapes::Sphere());
  mesh->Append(*engine::MeshShapes::Cone());
  renderer->GetComponent<engine::MeshSource>()->SetMesh(mesh);
  auto road = std::make_shared<Material>(), grass = std::make_shared<Material>();
  // Three sub-meshes meet two slots: sub-mesh 0 takes road, 1 takes grass, and 2 falls back to
  // slot 1. Only the material is clamped; the draw item keeps its own sub-mesh number.
  renderer->SetMaterials({road, grass});
  engine::DrawList list;
  renderer->CollectDraws(list);
  ASSERT_EQ(list.items().size(), 3u);
  EXPECT_EQ(list.items()[0].material, road.get());
  EXPECT_EQ(list.items()[1].material, grass.get());
  EXPECT_EQ(list.items()[2].material, grass.get()) << "a sub-mesh past the last slot reuses the last one";
  EXPECT_EQ(list.items()[2].subMesh, 2);
}

}  // namespace
}  // namespace moltarra::testing
