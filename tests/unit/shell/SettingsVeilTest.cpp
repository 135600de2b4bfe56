// The game's own title scene with the settings card open: the dark veil behind the card
// covers every title button the card leaves on screen, so a tap on one of them does nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/resources/SceneManager.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/SpriteRoot.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::SceneObject;

class SettingsVeilTest : public testing_support::EngineTest {
 protected:
  SettingsVeilTest() {
    engine::SceneManager::LoadScene("Game");
    engine::Input::Current();  // pointer input is read before the toolkit looks at it
    Frames(3);
    root = engine::Find("Title UI")->GetComponent<engine::ui::SpriteRoot>();
  }

  void Tap(const char* name) {
    SceneObject* object = engine::Find(name);  // only objects on screen are found
    ASSERT_NE(object, nullptr) << name << " is not on screen";
    const glm::vec2 at = root->ToScreen(object->node().position());
    engine::Input::Current().LoadScriptText("0 click " + std::to_string(at.x) + " " + std::to_string(at.y));
    Frames(3);
  }
  // A path under "Title UI".
  bool Shown(const char* path) const {
    engine::Node* node = root->node().Find(path);
    return node && node->object().activeInTree();
  }

  engine::ui::SpriteRoot* root = nullptr;
  testing_support::LogCapture log;
};

TEST_F(SettingsVeilTest, ButtonsLeftOnTheTitleUnderTheSettingsCardTakeNoTap) {
  Tap("btn_settings");
  ASSERT_TRUE(Shown("Settings"));
  for (const char* button : {"menu03_message", "menu04_achivement", "btn_help", "btn_score", "btn_garage"}) {
    Tap(button);
    Frames(60);
    EXPECT_TRUE(Shown("Settings")) << button;
    EXPECT_FALSE(Shown("Menu/Title Panels/Messages Panel/Popup")) << button;
    EXPECT_FALSE(Shown("Menu/Title Panels/Achievements Panel/Popup")) << button;
    EXPECT_FALSE(Shown("Menu/Title Panels/Help")) << button;
    EXPECT_FALSE(log.Contains("Score Click")) << button;
    EXPECT_FALSE(log.Contains("Going to scene")) << button;
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Game") << button;
  }

  Tap("Close");
  ASSERT_FALSE(Shown("Settings"));
  Tap("btn_score");
  EXPECT_TRUE(log.Contains("Score Click")) << "with the card closed the buttons answer again";
}

// A tap on a switch moves its knob and turns its whole track grey or green with it.
TEST_F(SettingsVeilTest, EachSwitchsTrackFollowsItsKnob) {
  Tap("btn_settings");
  auto sprite = [](const char* name) { return engine::Find(name)->GetComponent<engine::ui::Sprite2D>()->spriteName; };
  for (auto [track, knob] : {std::pair{"Music Switch", "toggle_on"}, std::pair{"Sound Switch", "toggle_on2"}}) {
    EXPECT_EQ(sprite(track), "on_bg@sprite") << track;
    Tap(track);
    EXPECT_EQ(sprite(knob), "toggle_off_en") << track;
    EXPECT_EQ(sprite(track), "off_bg@sprite") << track << ": the track stays green under a grey knob";
    Tap(track);
    EXPECT_EQ(sprite(knob), "toggle_on_en") << track;
    EXPECT_EQ(sprite(track), "on_bg@sprite") << track;
  }
}

}  // namespace
