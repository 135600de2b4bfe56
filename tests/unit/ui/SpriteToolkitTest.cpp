/*
 * Tests the sprite widgets that live under a SpriteRoot: atlas lookup, hit testing, scaling,
 * fading, draw order, sliders and labels. The fixture makes one root, and Add hangs widgets below
 * it at positions measured from the screen's centre with y up. UpdateLayout gathers the visible
 * widgets into the root's entries, and BuildBatch turns them into vertices. The sprite library is
 * shared between tests, so the fixture restores the asset folder and then reloads the library when
 * a test ends.
 */
#include "UiFixture.h"

#include <fstream>

#include "platform/core/Node.h"
#include "platform/render/Image.h"
#include "platform/resources/AssetPaths.h"
#include "platform/ui/Alpha2D.h"
#include "platform/ui/BoxCollider2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/CircleCollider2D.h"
#include "platform/ui/Label2D.h"
#include "platform/ui/Physics2D.h"
#include "platform/ui/Slider2D.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/SpriteRoot.h"
#include "support/LogCapture.h"

namespace engine::ui::testing {
namespace {

class SpriteToolkitTest : public UiTest {
 protected:
  SpriteToolkitTest() {
    rootObject = CreateObject("UI Root");
    root = rootObject->AddComponent<SpriteRoot>();
  }
  // Runs after TearDown has set the default asset folder again, so the reload drops the test atlas
  // and reads from the usual place. Reloading before that step would look in the temporary folder.
  ~SpriteToolkitTest() override { SpriteLibrary::Get().Reload(); }

  // Without a parent the widget goes directly under the root. The position is local to whichever
  // parent is used.
  template <class W>
  W* Add(const char* name, glm::vec2 position, SceneObject* parent = nullptr) {
    SceneObject* object = CreateObject(name, &(parent ? parent : rootObject)->node());
    object->node().SetLocalPosition({position, 0});
    return object->AddComponent<W>();
  }

  // Writes a small atlas (a red and a green 4x2 sprite) into a fresh asset folder.
  void WriteAtlas() {
    const auto folder = tempDir() / "assets" / "sprites";
    std::filesystem::create_directories(folder);
    Image image(8, 2, {255, 0, 0, 255});
    for (int y = 0; y < 2; ++y) {
      for (int x = 4; x < 8; ++x) image.Set(x, y, {0, 255, 0, 255});
    }
    // A failed assertion here leaves only WriteAtlas, not the test that called it.
    ASSERT_TRUE(image.SavePng(folder / "test.png"));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Reload reads it.
    std::ofstream(folder / "test.json") << R"({"image": "test.png", "sprites": [
      {"name": "red", "x": 0, "y": 0, "w": 4, "h": 2}, {"name": "toggle_on_en", "x": 4, "y": 0, "w": 4, "h": 2}]})";
    // The folder must be set before the reload, which looks for atlases under the current root.
    AssetPaths::SetRoot(tempDir() / "assets");
    SpriteLibrary::Get().Reload();
  }
  void TearDown() override { AssetPaths::SetRoot(MOLTARRA_DEFAULT_ASSET_DIR); }

  SceneObject* rootObject = nullptr;
  SpriteRoot* root = nullptr;
};

TEST_F(SpriteToolkitTest, SpritesComeFromTheAtlasByNameAndAMissingOneIsReportedOnce) {
  WriteAtlas();
  auto* sprite = Add<Sprite2D>("knob", {0, 0});
  sprite->SetSprite("toggle_on_en");
  const SpriteFrame* frame = sprite->frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->standIn);
  EXPECT_EQ(frame->size, glm::ivec2(4, 2));
  // The green sprite starts at pixel 4 of an atlas 8 pixels wide, so 4 / 8 = 0.5.
  EXPECT_FLOAT_EQ(frame->uvMin.x, 0.5f);
  EXPECT_EQ(sprite->size(), glm::vec2(4, 2));  // natural size

  // The capture begins before the missing name is first asked for, so the single error line falls
  // inside it. Two widgets and two frames then use the same name without adding another line.
  testing_support::LogCapture log;
  sprite->SetSprite("toggle_off_en");
  EXPECT_TRUE(sprite->frame()->standIn);
  auto* other = Add<Sprite2D>("other", {0, 0});
  other->SetSprite("toggle_off_en");
  other->frame();
  Frames(2);
  EXPECT_EQ(log.CountOf("toggle_off_en"), 1);
  EXPECT_TRUE(log.Contains("[error]"));
  // The stand-in is drawn, not nothing.
  EXPECT_FALSE(ui().BuildBatch().vertices().empty());
}

TEST_F(SpriteToolkitTest, PointerTapsTheTopMostColliderUnderTheRoot) {
  auto* back = Add<Sprite2D>("menu04_achivement", {0, 0});
  back->width = 400;
  back->height = 300;
  back->object().AddComponent<BoxCollider2D>();
  auto* heart = Add<Sprite2D>("heart_btn", {100, 50});
  heart->width = heart->height = 40;
  heart->depth = 3;
  heart->object().AddComponent<CircleCollider2D>()->radius = 20;

  // The root's centre is the screen's centre; y runs up in the toolkit, down on screen.
  EXPECT_EQ(ui().ObjectAt({640 + 100, 360 - 50}), &heart->object());
  // The point is (18, 18) from the heart's centre, about 25.5 units away. That is inside its 40x40
  // square but beyond the radius of 20, so the sprite behind is hit.
  EXPECT_EQ(ui().ObjectAt({640 + 100 + 18, 360 - 50 + 18}), &back->object());  // outside the circle
  // The back sprite reaches only 200 units to each side of the centre, so 300 is past its edge.
  EXPECT_EQ(ui().ObjectAt({640 + 300, 360}), nullptr);

  // Physics2D works in world coordinates, so the screen point is converted through the root first.
  const glm::vec3 world = root->FromScreen({640 + 100, 360 - 50});
  RayHit2D hit = Physics2D::Raycast(glm::vec2(world));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.object()->name(), "heart_btn");
  EXPECT_EQ(Physics2D::RaycastAll(glm::vec2(world)).size(), 2u);

  // With the heart inactive, the same ray must reach the sprite behind it.
  heart->object().SetActive(false);
  EXPECT_EQ(Physics2D::Raycast(glm::vec2(world)).object(), &back->object());
}

TEST_F(SpriteToolkitTest, RootScalesWithTheWindowHeight) {
  auto* button = Add<Sprite2D>("btn_start", {200, -100});
  button->width = 100;
  button->height = 40;
  button->object().AddComponent<BoxCollider2D>();
  int clicks = 0;
  button->object().AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  ui().SetScreenSize({1920, 1080});
  glm::vec2 at;
  ASSERT_TRUE(ui().ScreenCenterOf(button->object(), at));
  // The scale is 1080 / 720 = 1.5 and the screen's centre is (960, 540). The button at (200, -100)
  // therefore appears at (1260, 690), below the centre because screen y runs down.
  EXPECT_NEAR(at.x, 960 + 200 * 1.5f, 1e-3);
  EXPECT_NEAR(at.y, 540 + 100 * 1.5f, 1e-3);
  ui().Click(at);
  EXPECT_EQ(clicks, 1);
}

TEST_F(SpriteToolkitTest, AlphaAnimatorsFadeTheWidgetsBelowThem) {
  SceneObject* popup = CreateObject("Popup", &rootObject->node());
  popup->AddComponent<Alpha2D>()->alpha = 0.5f;
  SceneObject* inner = CreateObject("Inner", &popup->node());
  inner->AddComponent<Alpha2D>()->alpha = 0.5f;
  auto* sprite = Add<Sprite2D>("panel", {0, 0}, inner);
  sprite->color = {1, 1, 1, 0.8f};
  auto* outside = Add<Sprite2D>("outside", {0, 0});
  ui().UpdateLayout();
  // Nested alphas multiply, 0.5 x 0.5 = 0.25. The sprite's own colour alpha of 0.8 is not part of
  // the entry and comes in only when vertices are built.
  for (const auto& entry : root->entries()) {
    EXPECT_FLOAT_EQ(entry.alpha, entry.widget == sprite ? 0.25f : 1.0f);
  }
  EXPECT_EQ(root->entries().size(), 2u);
  (void)outside;
  const auto& batch = ui().BuildBatch();
  ASSERT_FALSE(batch.vertices().empty());
  EXPECT_EQ(batch.vertices()[0].color.w, 51);  // 0.8 x 0.25 of 255
}

TEST_F(SpriteToolkitTest, DepthOrdersDrawingAcrossTheHierarchy) {
  // The front sprite is created first on purpose of the check: creation order alone would list it
  // first, while depth puts it last, so it is drawn over the other.
  auto* front = Add<Sprite2D>("front", {0, 0});
  front->depth = 10;
  auto* back = Add<Sprite2D>("back", {0, 0});
  back->depth = 1;
  ui().UpdateLayout();
  ASSERT_EQ(root->entries().size(), 2u);
  EXPECT_EQ(root->entries()[0].widget, back);
  EXPECT_EQ(root->entries()[1].widget, front);
}

TEST_F(SpriteToolkitTest, SliderFillsItsForegroundAndLabelsSizeToTheirText) {
  auto* bar = Add<Sprite2D>("greenBar", {0, 0});
  SceneObject* fill = CreateObject("Foreground", &bar->node());
  fill->AddComponent<Sprite2D>();
  auto* slider = bar->object().AddComponent<Slider2D>();
  slider->foreground = fill;
  // SetValue passes the value to the foreground at once, with no frame in between, and switches
  // that sprite to the Filled type, which was not set here.
  slider->SetValue(0.3f);
  EXPECT_FLOAT_EQ(fill->GetComponent<Sprite2D>()->fillAmount, 0.3f);
  EXPECT_EQ(fill->GetComponent<Sprite2D>()->imageType, ImageType::Filled);

  auto* label = Add<Label2D>("Label - Score", {0, 0});
  label->SetText("SCORE: 10");
  // The label is given no size, so its size is read after layout and batch building and checked
  // against loose lower bounds rather than exact font measures.
  ui().UpdateLayout();
  ui().BuildBatch();
  const glm::vec2 size = label->size();
  EXPECT_GT(size.x, 60);
  EXPECT_GT(size.y, 15);
  // Centred on the node by default.
  EXPECT_NEAR(label->localRect().center().x, 0, 1e-3);
}

}  // namespace
}  // namespace engine::ui::testing
