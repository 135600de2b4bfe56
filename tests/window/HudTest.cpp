#include <gtest/gtest.h>

#include "hud/RacerName.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneFile.h"
#include "platform/ui/TextMesh.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
#include "track/Statistics.h"
#include "window/WindowFixture.h"

namespace moltarra::testing {
namespace {

using HudTest = WindowFixture;

// Counts the pixels of a region (in 1280x720 layout units, from the top-left) that are
// close to a colour.
int PixelsLike(const engine::Image& image, glm::ivec2 from, glm::ivec2 to, glm::vec3 colour, float tolerance = 0.12f) {
  const float sx = image.width / 1280.0f, sy = image.height / 720.0f;
  int hits = 0;
  for (int y = static_cast<int>(from.y * sy); y < static_cast<int>(to.y * sy); ++y) {
    for (int x = static_cast<int>(from.x * sx); x < static_cast<int>(to.x * sx); ++x) {
      glm::vec3 c = glm::vec3(glm::vec4(image.At(x, y))) / 255.0f;
      if (glm::all(glm::lessThan(glm::abs(c - colour), glm::vec3(tolerance)))) ++hits;
    }
  }
  return hits;
}

TEST_F(HudTest, TheCountdownTheGaugeAndTheMinimapAreOnTheRaceScreen) {
  auto result =
      engine::SceneFile::LoadInto(engine::AssetPaths::Resolve("scenes/TestTrackRig.json"), engine_->activeScene());
  ASSERT_EQ(result.errors, 0);
  Tick(1);
  MainManager::Instance()->bRunning = true;
  RaceManager::Instance()->StartGame();
  Tick(60 * 5);  // "2" stands in the middle of the screen from 5 s to 6 s
  engine::Image frame = Grab();

  const glm::vec3 amber(1.0f, 0.77f, 0.16f);
  EXPECT_GT(PixelsLike(frame, {560, 240}, {720, 440}, amber), 200) << "the countdown figure";
  const glm::vec3 needle(1.0f, 0.27f, 0.12f);
  EXPECT_GT(PixelsLike(frame, {520, 520}, {640, 620}, needle, 0.15f), 20) << "the speedometer needle at rest";
  // The minimap shows the ground from above (green) inside its white frame.
  const glm::vec3 frameWhite(0.92f, 0.93f, 0.96f);
  EXPECT_GT(PixelsLike(frame, {16, 324}, {240, 332}, frameWhite), 100) << "the minimap's frame";
  int ground = 0;
  for (glm::vec3 green : {glm::vec3(0.36f, 0.62f, 0.27f), glm::vec3(0.3f, 0.55f, 0.22f)}) {
    ground += PixelsLike(frame, {30, 340}, {226, 530}, green, 0.15f);
  }
  EXPECT_GT(ground, 1000) << "the minimap's view of the track";
}

// The shipped bikes on the test track's grid, the player on slot 2: the racer in front
// carries its name tag, the arrow stands above the player's bike, and the minimap shows
// the racers' pointers.
TEST_F(HudTest, NameTagArrowAndPointersMarkTheRace) {
  auto result =
      engine::SceneFile::LoadInto(engine::AssetPaths::Resolve("scenes/TestTrack.json"), engine_->activeScene());
  ASSERT_EQ(result.errors, 0);
  Tick(1);
  RaceManager& race = *RaceManager::Instance();
  race.totalRacers = 4;
  race._playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
  race.playerStartRank = 2;
  MainManager::Instance()->bRunning = true;
  race.StartGame();
  Tick(30);
  // The last racer is put beside the grid, so that its pointer stands clear of the
  // player's arrow on the map.
  Statistics* last = nullptr;
  for (Statistics* racer : engine::FindComponents<Statistics>()) {
    if (!last || racer->node().position().z < last->node().position().z) last = racer;
  }
  ASSERT_FALSE(last->isPlayer());
  last->node().SetPosition(last->node().position() + glm::vec3(40, 1, 0));
  Tick(60 * 3);  // still counting down; the chase view has come down behind the player
  engine::Image frame = Grab();
  const float toLayout = 1280.0f / static_cast<float>(frame.width);
  auto around = [&](glm::ivec2 pixel, glm::ivec2 half) {
    const glm::vec2 centre = glm::vec2(pixel) * toLayout;
    return std::pair{glm::ivec2(centre) - half, glm::ivec2(centre) + half};
  };
  const engine::Camera& view = *engine::Find("Player_Camera")->GetComponent<engine::Camera>();

  const RacerName* shown = nullptr;
  for (const RacerName* tag : engine::FindComponents<RacerName>()) {
    if (!tag->GetComponent<engine::ui::TextMesh>()->text.empty()) {
      EXPECT_EQ(shown, nullptr) << "only the racer ahead is labelled";
      shown = tag;
    }
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetComponent<engine::ui::TextMesh>()->text.back(), 'M');
  auto [tagFrom, tagTo] = around(PixelOf(view, shown->node().position(), frame), {120, 18});
  EXPECT_GT(PixelsLike(frame, tagFrom, tagTo, glm::vec3(1.0f), 0.2f), 150) << "the name's letters";
  EXPECT_GT(PixelsLike(frame, tagFrom, tagTo, glm::vec3(0.06f, 0.07f, 0.09f), 0.08f), 1500) << "the tag's backing";

  auto [arrowFrom, arrowTo] = around(PixelOf(view, engine::Find("WaypointArrow")->node().position(), frame), {40, 40});
  EXPECT_GT(PixelsLike(frame, arrowFrom, arrowTo, glm::vec3(1.0f, 0.8f, 0.15f), 0.25f), 150) << "the arrow";

  // The moved racer's pointer beside the player's arrow in the minimap.
  EXPECT_GT(PixelsLike(frame, {30, 340}, {226, 530}, glm::vec3(0.95f, 0.2f, 0.15f), 0.12f), 12)
      << "the opponent's pointer on the map";
}

}  // namespace
}  // namespace moltarra::testing
