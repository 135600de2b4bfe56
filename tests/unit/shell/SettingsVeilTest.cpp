// The game's own title scene with the settings card open: the dark veil behind the card
// covers every title button the card leaves on screen, so a tap on one of them does nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/resources/SceneManager.h"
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

}  // namespace
