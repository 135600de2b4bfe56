/*
 * Loads the garage scene under different stored music settings and checks whether its music source
 * plays and at what volume.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/resources/SceneManager.h"
#include "support/EngineFixture.h"

namespace {

// The garage plays music as the title does: unless the player switched it off there.
class MenuMusicTest : public testing_support::EngineTest {};

TEST_F(MenuMusicTest, TheGaragePlaysMusicUnlessTheTitlesSwitchIsOff) {
  struct Case {
    int stored;  // "MUSIC", -1 for never stored
    bool plays;
  };
  // The row without a stored value must come first, because nothing removes the key once a later
  // row has written it. A value of 7 counts as off, just as 0 does.
  for (const Case& c : {Case{-1, true}, Case{1, true}, Case{0, false}, Case{7, false}}) {
    if (c.stored >= 0) store().SetInt("MUSIC", c.stored);
    engine::SceneManager::LoadScene("Menu");
    // The scene arrives during a frame, so its objects can be looked up just after these.
    Frames(2);
    engine::SceneObject* object = engine::Find("MusicSource");
    ASSERT_NE(object, nullptr);
    auto* music = object->GetComponent<engine::AudioSource>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->isPlaying(), c.plays) << "MUSIC " << c.stored;
    EXPECT_FLOAT_EQ(music->volume, c.plays ? 0.5f : 0.0f) << "MUSIC " << c.stored;
    EXPECT_TRUE(static_cast<bool>(music->clip)) << "the garage has its tune";
  }
}

}  // namespace
