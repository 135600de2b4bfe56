/*
 * Loads a small canvas from scene text and checks that its widgets come out with the right
 * settings, place and behaviour. The text passes through SceneFile into the test's scene, one
 * frame runs, and the objects are then looked up by name. A click on the loaded button goes
 * through its stored call to a probe component on the same object.
 */
#include <gtest/gtest.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/resources/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPlacement.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace engine::ui::testing {
namespace {

// The kind of small button action the game's scenes wire to their buttons.
class StartClickProbe : public Component {
 public:
  int clicks = 0;
  void OnClick() { ++clicks; }
  static void Describe(Fields& f) { f.Op("OnClick", &StartClickProbe::OnClick); }
};
// The scene text below refers to this component by its type name and to its method by the name
// given in Describe, so renaming either means changing the text as well.
MOLTARRA_COMPONENT(StartClickProbe);

using UiSceneFileTest = testing_support::EngineTest;

TEST_F(UiSceneFileTest, WidgetsLoadFromASceneFileAndItsButtonsCallTheirOperations) {
  const char* text = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 1}],
    "children": [
      {"name": "nitroBar", "position": [-20, 30, 0], "components": [
        {"type": "UiPlacement", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "size": [200, 20]},
        {"type": "UiImage", "color": [0, 1, 0, 1], "imageType": "Filled", "fillAmount": 0.25, "sprite": "bar"}]},
      {"name": "btn_start", "components": [
        {"type": "UiPlacement", "size": [300, 90]},
        {"type": "UiImage"},
        {"type": "Button", "onClickCalls": [{"target": "Canvas/btn_start", "operation": "OnClick"}]},
        {"type": "StartClickProbe"}],
       "children": [{"name": "Label", "components": [
         {"type": "UiPlacement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
         {"type": "Text", "text": "START", "fontSize": 32, "alignment": "Center"}]}]}]}]})";
  auto result = SceneFile::LoadText(text, "ui test", scene());
  // Stops the test on a load error, since the lookups below rely on the objects being there.
  ASSERT_EQ(result.errors, 0);
  Frames(1);

  SceneObject* bar = Find("nitroBar");
  ASSERT_NE(bar, nullptr);
  auto* image = bar->GetComponent<UiImage>();
  EXPECT_EQ(image->imageType, ImageType::Filled);
  EXPECT_FLOAT_EQ(image->fillAmount, 0.25f);
  glm::vec2 centre;
  ASSERT_TRUE(UiSystem::Current().ScreenCenterOf(*bar, centre));
  // Anchor and pivot are both the bottom-right corner, so the bar's own corner sits 20 in and 30
  // up. Half its 200x20 size further in gives the centre, (1160, 680) on screen, where y runs
  // down.
  EXPECT_EQ(centre, glm::vec2(1280 - 20 - 100, 720 - 30 - 10));  // from the bottom-right corner

  SceneObject* start = Find("btn_start");
  // The stored call finds its target by the path Canvas/btn_start, so this also checks that the
  // path leads to the loaded object.
  ASSERT_TRUE(UiSystem::Current().ClickObject(*start));
  EXPECT_EQ(start->GetComponent<StartClickProbe>()->clicks, 1);
  EXPECT_EQ(Find("Label")->GetComponent<Text>()->alignment, TextAlign::Center);
}

}  // namespace
}  // namespace engine::ui::testing
