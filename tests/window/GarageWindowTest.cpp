// The garage played in a window as a person would: pointer clicks through the event path
// the player's input takes, each panel drawn and checked by its pixels, then the race it
// loads. With MOLTARRA_TEST_FRAMES=DIR the pictures are kept for looking at.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WindowFixture.h"
#include "garage/MenuManager.h"
#include "platform/input/Input.h"
#include "platform/resources/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Text.h"
#include "race/PlayerData.h"
#include "race/RaceManager.h"
#include "support/EngineFixture.h"

namespace moltarra::garage_window {
namespace {

// Screen points of the garage's controls on the 640x360 test window (half the layout's
// 1280x720).
constexpr glm::ivec2 kVehiclesButton{45, 155};
constexpr glm::ivec2 kTracksButton{110, 202};
constexpr glm::ivec2 kSettingsButton{110, 250};
constexpr glm::ivec2 kNextVehicle{550, 305};
constexpr glm::ivec2 kVehicleBack{123, 300};
constexpr glm::ivec2 kVehicleActionButton{58, 255};  // buy or select
constexpr glm::ivec2 kVehicleLock{435, 65};
constexpr glm::ivec2 kTopSpeedBar{150, 128};
constexpr glm::ivec2 kTrackPicture{50, 100};
constexpr glm::ivec2 kTrackBack{389, 278};
constexpr glm::ivec2 kStartRace{466, 278};
constexpr glm::ivec2 kVolumeBar{300, 141};
constexpr glm::ivec2 kTouchCheck{190, 204};
constexpr glm::ivec2 kSettingsBack{409, 288};
constexpr glm::ivec2 kLoadingBackdrop{320, 60};
constexpr glm::ivec2 kTitleGarageButton{545, 326};

class GarageWindowTest : public moltarra::testing::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    store_ = std::make_unique<engine::Store>(data_.path() / "settings.db");
    engine::Store::SetCurrent(store_.get());
    PlayerData::currency = 0;
  }
  void TearDown() override {
    WindowFixture::TearDown();
    engine::Store::SetCurrent(nullptr);
  }

  // Frames as the game runs them: the window's events reach the input first.
  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      SDL_Event event;
      while (window().PollEvent(event)) engine::Input::Current().HandleEvent(event);
      engine_->Tick(1.0f / 60.0f);
    }
  }
  void Open(const char* scene) {
    engine::Input::Current();
    engine::SceneManager::LoadScene(scene);
    Frames(3);
  }
  // A click as the player's pointer makes it, then frames for the menu to answer.
  void Click(glm::ivec2 point, int frames = 4) {
    engine::Input::Current().LoadScriptText("1f click " + std::to_string(point.x) + " " + std::to_string(point.y));
    Frames(frames);
  }
  MenuManager* menu() const { return engine::FindComponent<MenuManager>(); }

  static glm::vec3 At(const engine::Image& image, glm::ivec2 point) { return MeanColour(image, point, 2); }
  static bool Amber(glm::vec3 c) { return c.x > 0.8f && c.y > 0.55f && c.z < 0.4f; }
  static bool Blue(glm::vec3 c) { return c.z > 0.6f && c.z > c.x + 0.3f; }
  static bool Green(glm::vec3 c) { return c.y > c.x + 0.1f && c.y > c.z + 0.1f; }
  static bool Dark(glm::vec3 c) { return Brightness(c) < 0.2f; }
  // Pixels of the Vexl R's gold frame and rims where the showroom's bike stands.
  static int ShowroomGold(const engine::Image& image) {
    int gold = 0;
    for (int y = 110; y < 250; ++y) {
      for (int x = 320; x < 420; ++x) {
        const glm::vec3 c = glm::vec3(image.At(x, y)) / 255.0f;
        gold += c.x > 0.5f && c.y > 0.35f && c.z < 0.3f && c.x - c.z > 0.3f && c.y - c.z > 0.15f;
      }
    }
    return gold;
  }

  testing_support::TempDir data_;
  std::unique_ptr<engine::Store> store_;
};

TEST_F(GarageWindowTest, EachPanelIsDrawnAndAnswersThePointer) {
  Open("Menu");
  ASSERT_NE(menu(), nullptr);
  engine::Image main = Grab();
  EXPECT_TRUE(Amber(At(main, kVehiclesButton))) << "the main panel's buttons";

  Click(kVehiclesButton);
  ASSERT_EQ(menu()->menuState, MenuManager::MenuState::VehicleSelection);
  engine::Image owned = Grab();
  EXPECT_TRUE(Blue(At(owned, kTopSpeedBar))) << "the stat bar is filled";
  EXPECT_TRUE(Amber(At(owned, kVehicleActionButton))) << "select";
  EXPECT_FALSE(Amber(At(owned, kVehicleLock))) << "no lock over an owned bike";

  Click(kNextVehicle);
  engine::Image locked = Grab();
  EXPECT_EQ(menu()->vehicleName->text, "Vexl R");
  EXPECT_TRUE(Amber(At(locked, kVehicleLock))) << "the lock over a bike not yet owned";
  EXPECT_EQ(ShowroomGold(owned), 0) << "the Vexl has no gold on it";
  EXPECT_GE(ShowroomGold(locked), 8) << "the Vexl R's gold frame and rims do not show";
  Click(kVehicleActionButton);  // buy: 6,000 against 5,000 in the wallet
  EXPECT_EQ(PlayerData::currency, 5000);
  EXPECT_FALSE(menu()->menuVehicles[1].unlocked);
  Click(kVehicleBack);
  EXPECT_EQ(menu()->menuState, MenuManager::MenuState::Main);

  Click(kTracksButton);
  ASSERT_EQ(menu()->menuState, MenuManager::MenuState::TrackSelection);
  engine::Image tracks = Grab();
  EXPECT_TRUE(Green(At(tracks, kTrackPicture))) << "Harbour's picture";
  EXPECT_TRUE(Amber(At(tracks, kStartRace)));
  Click(kTrackBack);

  Click(kSettingsButton);
  ASSERT_EQ(menu()->menuState, MenuManager::MenuState::_Settings);
  engine::Image settings = Grab();
  EXPECT_TRUE(Blue(At(settings, kVolumeBar))) << "the volume at full";
  EXPECT_TRUE(Amber(At(settings, kTouchCheck))) << "touch steering on";
  Click(kSettingsBack);

  Click(kTracksButton);
  engine::Input::Current().LoadScriptText("1f click " + std::to_string(kStartRace.x) + " " +
                                          std::to_string(kStartRace.y));
  for (int i = 0; i < 10 && menu()->menuState != MenuManager::MenuState::Loading; ++i) Frames(1);
  ASSERT_EQ(menu()->menuState, MenuManager::MenuState::Loading);
  engine::Image loading = Grab();
  EXPECT_TRUE(Dark(At(loading, kLoadingBackdrop))) << "the loading panel covers the garage";
  for (int i = 0; i < 30 && engine::SceneManager::activeSceneName() != "Harbour"; ++i) Frames(1);
  ASSERT_EQ(engine::SceneManager::activeSceneName(), "Harbour");
  Frames(3);
  ASSERT_NE(RaceManager::Instance(), nullptr);
  EXPECT_EQ(RaceManager::Instance()->racersPlaced(), 5) << "four opponents, as the track panel said";
  Grab();
}

TEST_F(GarageWindowTest, TheTitlesGarageButtonOpensTheGarage) {
  Open("Game");
  Click(kTitleGarageButton, 3);
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
  ASSERT_NE(menu(), nullptr);
  Grab();
}

}  // namespace
}  // namespace moltarra::garage_window
