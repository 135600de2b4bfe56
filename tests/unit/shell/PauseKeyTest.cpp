// The game's own race scene paused two ways: with the title flow's pause button (its dark
// overlay with the play and restart buttons) and with the Escape key (the HUD's pause card,
// also the phone's back button). Whichever way the race was paused, the other way resumes
// it, and what the screen shows agrees with whether the race runs.
#include <gtest/gtest.h>

#include <string>

#include "hud/RaceUI.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/resources/SceneManager.h"
#include "platform/time/Time.h"
#include "platform/ui/SpriteRoot.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"

namespace {

using engine::SceneObject;

class PauseKeyTest : public testing_support::EngineTest {
 protected:
  PauseKeyTest() {
    engine::SceneManager::LoadScene("Game");
    engine::Input::Current();
    Frames(3);
    root = engine::Find("Title UI")->GetComponent<engine::ui::SpriteRoot>();
    shell = moltarra::MainManager::Instance();
    race = moltarra::RaceManager::Instance();
    hud = moltarra::RaceUI::Instance();
  }
  void StartTheRace() {
    Tap("btn_start");
    Frames(30);
  }

  void Tap(const char* name) {
    SceneObject* object = engine::Find(name);  // only objects on screen are found
    ASSERT_NE(object, nullptr) << name << " is not on screen";
    const glm::vec2 at = root->ToScreen(object->node().position());
    engine::Input::Current().LoadScriptText("0f click " + std::to_string(at.x) + " " + std::to_string(at.y));
    Frames(3);
  }
  void PressEscape() {
    engine::Input::Current().LoadScriptText("0f key press Esc");
    Frames(3);
  }
  float TimeScale() const { return engine::Time::Current().timeScale(); }

  // The race runs and the screen shows it: the HUD's race panel, the pause button, no overlay.
  void ExpectRacing() {
    EXPECT_FALSE(race->racePaused);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_EQ(engine::AudioSystem::Current().volume(), 1.0f);
    EXPECT_TRUE(shell->m_Canvas->activeOwn());
    EXPECT_TRUE(hud->racePanel->activeOwn());
    EXPECT_FALSE(hud->pausePanel->activeOwn());
    EXPECT_TRUE(shell->btnPause->activeOwn());
    EXPECT_FALSE(shell->btnPlay->activeOwn());
    EXPECT_FALSE(shell->m_Black->activeOwn());
  }

  engine::ui::SpriteRoot* root = nullptr;
  moltarra::MainManager* shell = nullptr;
  moltarra::RaceManager* race = nullptr;
  moltarra::RaceUI* hud = nullptr;
};

TEST_F(PauseKeyTest, EscapeOverThePauseButtonsOverlayResumesAsItsPlayButtonDoes) {
  StartTheRace();
  Tap("pause");
  ASSERT_TRUE(race->racePaused);
  ASSERT_EQ(TimeScale(), 0.0f);
  ASSERT_TRUE(shell->btnPlay->activeOwn());
  PressEscape();
  ExpectRacing();
}

TEST_F(PauseKeyTest, ThePlayButtonResumesARacePausedWithEscapeInOneTap) {
  StartTheRace();
  PressEscape();
  ASSERT_TRUE(race->racePaused);
  ASSERT_TRUE(hud->pausePanel->activeOwn());
  Tap("pause");
  ASSERT_TRUE(shell->btnPlay->activeOwn());
  Tap("btn_play");
  ExpectRacing();
  PressEscape();
  EXPECT_TRUE(race->racePaused) << "the next Escape pauses again";
  EXPECT_EQ(TimeScale(), 0.0f);
}

// On the title there is no race to pause yet: Escape there neither stops the title's time
// nor leaves a pause behind for the race the start button begins.
TEST_F(PauseKeyTest, EscapeOnTheTitlePausesNothing) {
  PressEscape();
  EXPECT_FALSE(race->racePaused);
  EXPECT_EQ(TimeScale(), 1.0f);
  StartTheRace();
  ExpectRacing();
  PressEscape();
  EXPECT_TRUE(race->racePaused) << "the first Escape in the race pauses it";
  EXPECT_TRUE(hud->pausePanel->activeOwn());
}

}  // namespace
