/*
 * Checks how the shell's single instance is found, made and kept across scene changes. An instance
 * made on demand outlives a reload, while one placed in a scene goes with that scene.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"

namespace {

using moltarra::MainManager;

using MainManagerTest = testing_support::EngineTest;

TEST_F(MainManagerTest, FirstUseMakesTheShellObjectAndLaterUsesFindIt) {
  MainManager* first = MainManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->object().name(), "Main Manager");
  EXPECT_EQ(MainManager::Instance(), first);
  EXPECT_TRUE(first->bMusic);
  EXPECT_TRUE(first->bSound);
  EXPECT_FALSE(first->bRunning);
  EXPECT_EQ(first->carIndex, 0);
  EXPECT_TRUE(first->strTryAgain.empty());
}

TEST_F(MainManagerTest, MadeInstanceSurvivesASceneReload) {
  MainManager* first = MainManager::Instance();
  first->totalTimeCounter = 12.5f;
  // The switch is only requested here; the frame that follows carries it out.
  engine().RequestSceneSwitch("Game", nullptr);
  Frames(1);
  EXPECT_EQ(MainManager::Instance(), first);
  EXPECT_EQ(first->totalTimeCounter, 12.5f);
}

TEST_F(MainManagerTest, OneInTheSceneIsFoundAndEndsWithItsScene) {
  engine::SceneObject* placed = engine::CreateObject("Shell");
  auto* own = placed->AddComponent<MainManager>();
  EXPECT_EQ(MainManager::Instance(), own);
  engine().RequestSceneSwitch("Game", nullptr);
  Frames(1);
  MainManager* made = MainManager::Instance();
  EXPECT_NE(made, nullptr);
  // The name tells the new instance from the one placed on "Shell". Comparing addresses would
  // prove little, as freed memory can be used again.
  EXPECT_EQ(made->object().name(), "Main Manager");
}

}  // namespace
