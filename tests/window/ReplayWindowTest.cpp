// The replay opened from the result card and the time trial's ghost, played in the game's
// own scene in a window: the race runs with the computer at the controls, and what the
// screen shows is read back and checked.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "camera/ReplayCamera.h"
#include "platform/app/AppOptions.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/UiSystem.h"
#include "race/RaceManager.h"
#include "replay/GhostVehicle.h"
#include "replay/ReplayManager.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"
#include "track/Statistics.h"
#include "vehicles/PlayerControl.h"

namespace moltarra::testing {
namespace {

class ReplayWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    store_ = std::make_unique<engine::Store>(data_.path() / "settings.db");
    engine::Store::SetCurrent(store_.get());
    // The short test track, so that a whole race takes seconds.
    engine::AppOptions::Current().track = engine::AssetPaths::Resolve("tracks/TestTrack.json");
    engine::SceneManager::LoadScene("Game");
    Tick(3);
    shell = MainManager::Instance();
    race = RaceManager::Instance();
    ASSERT_NE(race, nullptr);
  }
  void TearDown() override {
    WindowFixture::TearDown();
    engine::AppOptions::Current().track.clear();
    engine::Store::SetCurrent(nullptr);
  }
  void Start() {
    ASSERT_TRUE(Click("btn_start"));
    Tick(1);
    for (Statistics* racer : engine::FindComponents<Statistics>()) {
      if (racer->isPlayer()) player = racer;
    }
    ASSERT_NE(player, nullptr);
  }
  // Runs frames without drawing them (the race itself), the computer riding the player's
  // vehicle as with --autopilot, until `done` or the time limit.
  bool RideUntil(const std::function<bool()>& done, double limit) {
    renderer().SetWindow(nullptr);
    const double end = engine_->time().time() + limit;
    while (!done() && engine_->time().time() < end) {
      if (auto* input = player->GetComponent<PlayerControl>(); input && input->enabled()) player->AIMode();
      engine_->Tick(1.0f / 60.0f);
    }
    renderer().SetWindow(window_.get());
    return done();
  }
  static bool Click(const char* name) {
    engine::SceneObject* object = engine::Find(name);
    return object && engine::ui::UiSystem::Current().ClickObject(*object);
  }
  static glm::vec3 At(const engine::Image& image, glm::ivec2 point) { return MeanColour(image, point, 2); }

  testing_support::TempDir data_;
  std::unique_ptr<engine::Store> store_;
  MainManager* shell = nullptr;
  RaceManager* race = nullptr;
  Statistics* player = nullptr;
};

TEST_F(ReplayWindowTest, TheResultCardOffersTheReplayWhichPlaysWithItsPanelAndCameraThenReturns) {
  race->totalLaps = 1;
  Start();
  ASSERT_TRUE(RideUntil([&] { return race->raceCompleted; }, 120)) << "the race ends";
  Tick(40);
  ASSERT_TRUE(shell->m_Endpopup->activeOwn());
  engine::SceneObject* watch = engine::Find("btn_watch");
  ASSERT_NE(watch, nullptr) << "the card has a replay button";
  engine::Image card = Grab();
  // The first finish asks for a rating; the player declines before going on.
  ASSERT_TRUE(Click("Button Not now"));
  Tick(2);
  card = Grab();

  ASSERT_TRUE(Click("btn_watch"));
  Tick(30);
  ReplayManager& replay = *ReplayManager::Instance();
  EXPECT_TRUE(race->viewingReplay);
  EXPECT_TRUE(replay.play);
  EXPECT_GT(replay.progress, 10);
  EXPECT_FALSE(shell->m_Endpopup->activeOwn()) << "the replay takes the card's place";
  EXPECT_TRUE(shell->m_Canvas->activeOwn());
  engine::SceneObject* panel = engine::Find("Replay Panel");
  ASSERT_NE(panel, nullptr) << "the replay panel shows";
  auto* camera = engine::FindComponent<ReplayCamera>();
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(camera->target);
  const glm::vec3 eye = camera->node().position(), target = camera->target->node().position();
  EXPECT_NEAR(eye.x - target.x, 10.0f, 0.01f);
  EXPECT_NEAR(eye.y - target.y, 5.0f, 0.01f);
  engine::Image playing = Grab();
  // Where the card's navy middle was, the race now shows.
  const glm::ivec2 middle{kWidth / 2 + 125, kHeight / 2 + 20};
  EXPECT_GT(glm::distance(At(card, middle), At(playing, middle)), 0.1f);

  ASSERT_TRUE(Click("Exit"));
  Tick(10);
  EXPECT_FALSE(race->viewingReplay);
  EXPECT_TRUE(shell->m_Endpopup->activeOwn()) << "the card comes back";
  EXPECT_FALSE(shell->m_Canvas->activeOwn());
  engine::Image back = Grab();
  EXPECT_LT(glm::distance(At(card, middle), At(back, middle)), 0.05f);
}

TEST_F(ReplayWindowTest, ATimeTrialRidesBesideItsSeeThroughGhost) {
  race->_raceType = RaceManager::RaceType::TimeTrial;
  Start();
  ASSERT_TRUE(RideUntil([&] { return race->activeGhostCar.Get() != nullptr; }, 120)) << "a lap makes a ghost";
  RideUntil([] { return false; }, 1.5);
  engine::SceneObject* ghost = race->activeGhostCar.Get();
  ASSERT_NE(ghost, nullptr);
  EXPECT_LT(glm::distance(ghost->node().position(), player->node().position()), 15.0f);
  auto seeThrough = engine::Material::Load("Material/GhostMaterial");
  for (auto* renderer : ghost->FindAllInChildren<engine::MeshRenderer>())
    EXPECT_EQ(renderer->firstMaterial(), seeThrough);
  Tick(2);
  engine::Image withGhost = Grab();
  ghost->SetActive(false);
  engine_->Tick(0.0f);
  engine::Image without = Grab();
  ghost->SetActive(true);
  engine::Camera* view = engine::Find("Player_Camera")->GetComponent<engine::Camera>();
  const glm::ivec2 at = PixelOf(*view, ghost->node().position() + glm::vec3(0, 0.8f, 0), withGhost);
  ASSERT_TRUE(at.x > 4 && at.x < kWidth - 4 && at.y > 4 && at.y < kHeight - 4) << "the ghost is in view";
  EXPECT_GT(glm::distance(At(withGhost, at), At(without, at)), 0.02f) << "the ghost is drawn";

  // The next time trial on this track rides against the kept lap from the line on.
  engine::SceneManager::LoadScene("Game");
  Tick(3);
  race = RaceManager::Instance();
  race->_raceType = RaceManager::RaceType::TimeTrial;
  Start();
  ASSERT_TRUE(RideUntil([&] { return race->raceStarted; }, 60));
  RideUntil([] { return false; }, 1.5);
  ghost = race->activeGhostCar.Get();
  ASSERT_NE(ghost, nullptr) << "the kept lap rides from the first lap";
  Tick(2);
  Grab();
}

}  // namespace
}  // namespace moltarra::testing
