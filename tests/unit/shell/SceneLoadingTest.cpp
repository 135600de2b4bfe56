// The start-up splash, the loading screen and the jumps between the menu layout scenes,
// run from the game's own scene files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/SpriteAtlas.h"
#include "race/RaceManager.h"
#include "shell/LoadLevel.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::SceneManager;

class SceneLoadingTest : public testing_support::EngineTest {
 protected:
  ~SceneLoadingTest() override {
    engine::Device::SetLanguageOverride("");
    engine::AssetPaths::SetRoot(MOLTARRA_DEFAULT_ASSET_DIR);
  }
  // Loads the scene and runs its first frame; returns the game time at which it started.
  double Start(const char* scene) {
    SceneManager::LoadScene(scene);
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), scene);
    const double started = engine().time().time();
    Frames(1);
    return started;
  }
  void RunUntil(double time) {
    while (engine().time().time() < time - 1e-9) Frames(1);
  }
  static bool Shown(const char* name) { return engine::Find(name) != nullptr; }
  testing_support::LogCapture log;
};

TEST_F(SceneLoadingTest, TheSplashShowsItsCaptionFadesOutAndLoadsTheGameAtThreeSecondsNotEarlier) {
  const double start = Start("Splash");
  engine::Animator* logo = engine::Find("Logo")->GetComponent<engine::Animator>();
  EXPECT_EQ(logo->currentStateName(), "Panel Open");
  RunUntil(start + 0.48);
  EXPECT_FALSE(Shown("Caption"));
  RunUntil(start + 0.52);
  EXPECT_TRUE(Shown("Caption"));
  RunUntil(start + 2.78);
  EXPECT_EQ(logo->currentStateName(), "Panel Open");
  RunUntil(start + 2.82);
  EXPECT_EQ(logo->currentStateName(), "Panel Close");

  double loadingShownAt = -1;
  while (SceneManager::activeSceneName() == "Splash" && engine().time().time() < start + 4) {
    if (loadingShownAt < 0 && Shown("Loading")) loadingShownAt = engine().time().time() - start;
    Frames(1);
  }
  EXPECT_GE(loadingShownAt, 3.0 - 1e-6) << "the loading animation comes with the load";
  EXPECT_LT(loadingShownAt, 3.0 + 1.5 / 60);
  EXPECT_EQ(SceneManager::activeSceneName(), "Game");
  EXPECT_LT(engine().time().time() - start, 3.1) << "a scene file this small loads in a frame or two";
  EXPECT_TRUE(Shown("Race_Manager"));
  EXPECT_TRUE(log.errors().empty()) << log.text();
}

TEST_F(SceneLoadingTest, TheSplashWaitsWhileGameTimeStandsStill) {
  const double start = Start("Splash");
  RunUntil(start + 1);
  engine().time().SetTimeScale(0);
  Frames(300);
  EXPECT_EQ(SceneManager::activeSceneName(), "Splash");
  engine().time().SetTimeScale(1);
  RunUntil(start + 3.2);
  EXPECT_EQ(SceneManager::activeSceneName(), "Game");
}

TEST_F(SceneLoadingTest, TheLoadingScreenShowsThePictureOfTheDevicesLanguageWhileTheGameLoads) {
  engine::Device::SetLanguageOverride("French");
  Start("Loading");
  const auto* picture = engine::Find("loading")->GetComponent<engine::ui::Sprite2D>();
  EXPECT_EQ(picture->spriteName, "loading_French");
  EXPECT_NE(engine::ui::SpriteLibrary::Get().TryFind("loading_French"), nullptr) << "the art has the picture";
  EXPECT_TRUE(log.Contains("Loading Start"));
  for (int i = 0; i < 5 && SceneManager::activeSceneName() == "Loading"; ++i) Frames(1);
  EXPECT_EQ(SceneManager::activeSceneName(), "Game");
  // The loading screen sees the load through to its end before the game replaces it.
  const std::string text = log.text();
  const size_t whole = text.find("Loading progress: 1\n");
  ASSERT_NE(whole, std::string::npos) << text;
  EXPECT_NE(text.find("Loading done", whole), std::string::npos) << text;
}

// Without the game's scene the loading screen has nothing to wait for: it says so and the
// player is back on the title instead of a screen that never ends.
TEST_F(SceneLoadingTest, TheLoadingScreenGoesBackToTheTitleWhenTheGameCannotBeLoaded) {
  const std::filesystem::path scenes = tempDir() / "assets" / "scenes";
  std::filesystem::create_directories(scenes);
  std::ofstream(scenes / "Loading.json")
      << R"({"objects": [{"name": "Screen", "components": [{"type": "LoadingScript"}]}]})";
  std::ofstream(scenes / "01_Title.json") << R"({"objects": [{"name": "Title"}]})";
  engine::AssetPaths::SetRoot(tempDir() / "assets");
  Start("Loading");
  Frames(3);
  EXPECT_EQ(SceneManager::activeSceneName(), "01_Title");
  EXPECT_TRUE(log.Contains("Loading failed; back to the title")) << log.text();
  EXPECT_FALSE(log.Contains("Loading done")) << log.text();
}

// The menu layout scenes are scene data; each jump is tried on a small one of its own.
TEST_F(SceneLoadingTest, EachJumpLoadsItsSceneAndTheTitleStartsTimeAgain) {
  const std::filesystem::path scenes = tempDir() / "assets" / "scenes";
  std::filesystem::create_directories(scenes);
  struct Jump {
    void (moltarra::LoadLevel::*load)();
    const char* scene;
  };
  const Jump jumps[] = {{&moltarra::LoadLevel::LoadPlay, "02_Play"},
                        {&moltarra::LoadLevel::LoadStage, "03_Stage"},
                        {&moltarra::LoadLevel::LoadTitle, "01_Title"},
                        {&moltarra::LoadLevel::LoadEndpopup, "04_Endpopup"},
                        {&moltarra::LoadLevel::LoadAnimation, "05_Animation"}};
  for (const Jump& jump : jumps) {
    std::ofstream(scenes / (std::string(jump.scene) + ".json"))
        << R"({"objects": [{"name": "Layout", "components": [{"type": "LoadLevel"}]}]})";
  }
  engine::AssetPaths::SetRoot(tempDir() / "assets");
  for (const Jump& jump : jumps) {
    Frames(1);
    auto* level = engine::Find("Layout") ? engine::Find("Layout")->GetComponent<moltarra::LoadLevel>()
                                         : engine::CreateObject("Layout")->AddComponent<moltarra::LoadLevel>();
    engine().time().SetTimeScale(0);  // jumps are made from a paused game too
    (level->*jump.load)();
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), jump.scene);
    const bool title = std::string(jump.scene) == "01_Title";
    EXPECT_EQ(engine().time().timeScale(), title ? 1.0f : 0.0f) << jump.scene;
    engine().time().SetTimeScale(1);
  }
}

// The shipped layout scenes: each loads cleanly, and its bar of buttons leads to each of the
// other four and back to the game.
// The result card's restart races the race the player raced: a track scene from the garage
// starts its own race again, the title's race scene comes back to its title.
TEST_F(SceneLoadingTest, RestartReloadsTheSceneThatWasRaced) {
  for (const char* scene : {"Harbour", "Game"}) {
    SCOPED_TRACE(scene);
    Start(scene);
    moltarra::MainManager::Instance()->Restart();
    Frames(3);
    EXPECT_EQ(SceneManager::activeSceneName(), scene);
    moltarra::RaceManager* race = moltarra::RaceManager::Instance();
    ASSERT_NE(race, nullptr);
    // A track scene's race is set up at once; on "Game" the title waits for its start button.
    EXPECT_EQ(race->racersPlaced() > 0, std::string_view(scene) == "Harbour");
  }
}

// The race screen's layout pauses with its own pause card: the veil fades in over a fifth of
// a second and then time stands still; the card's play button lets time run again.
TEST_F(SceneLoadingTest, ThePlayLayoutsPauseButtonOpensThePauseCardAndStopsTime) {
  Start("02_Play");
  auto press = [](const char* path) {
    engine::SceneObject* root = engine::Find("Layout UI");
    engine::Node* button = root ? root->node().Find(path) : nullptr;
    ASSERT_NE(button, nullptr) << path;
    button->object().GetComponent<engine::ui::Button>()->Press();
  };
  engine::Node& ui = engine::Find("Layout UI")->node();
  engine::SceneObject& card = ui.Find("Pause Popup")->object();
  auto* veil = ui.Find("Veil")->object().GetComponent<engine::ui::Sprite2D>();
  EXPECT_FALSE(card.activeOwn());
  EXPECT_EQ(veil->color.w, 0.0f);
  press("pause");
  EXPECT_TRUE(card.activeOwn());
  Frames(20);
  EXPECT_EQ(veil->color, glm::vec4(1.0f));
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  EXPECT_EQ(SceneManager::activeSceneName(), "02_Play");
  press("Pause Popup/btn_play");
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  EXPECT_FALSE(card.activeOwn());
  Frames(20);
  EXPECT_EQ(veil->color.w, 0.0f);
}

TEST_F(SceneLoadingTest, EachLayoutSceneLoadsAndItsButtonsLeadToTheOthers) {
  const std::vector<std::pair<const char*, const char*>> buttons = {
      {"Title", "01_Title"},       {"Play", "02_Play"},           {"Stage", "03_Stage"},
      {"EndPopup", "04_Endpopup"}, {"Animation", "05_Animation"}, {"Game", "Game"}};
  for (const auto& [unused, scene] : buttons) {
    if (std::string(scene) == "Game") continue;
    for (const auto& [button, target] : buttons) {
      if (target == scene) continue;
      Start(scene);
      EXPECT_TRUE(log.errors().empty()) << scene << ":\n" << log.text();
      engine::SceneObject* bar = engine::Find("Nav Bar");
      ASSERT_NE(bar, nullptr) << scene;
      engine::Node* pressed = bar->node().Find(button);
      ASSERT_NE(pressed, nullptr) << scene << " has no button to " << target;
      pressed->object().GetComponent<engine::ui::Button>()->Press();
      Frames(1);
      EXPECT_EQ(SceneManager::activeSceneName(), target) << "from " << scene;
    }
  }
  EXPECT_FALSE(log.Contains("[warning]")) << log.text();
}

}  // namespace
