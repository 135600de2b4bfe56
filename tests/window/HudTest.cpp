#include <gtest/gtest.h>

#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneFile.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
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

}  // namespace
}  // namespace moltarra::testing
