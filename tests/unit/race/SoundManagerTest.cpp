/*
 * Exercises a SoundManager on an object of its own: clips looked up by name in gameSounds, single
 * clips played at a point in the world, and the switch to the race music. The fixture fills the
 * sound list, runs one frame and then fetches the audio source that the tests read. Levels and
 * music come from sources assigned to the MainManager, so the tests that need them create those
 * sources first.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "race/SoundManager.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"

namespace {

using moltarra::MainManager;
using moltarra::SoundManager;

// Makes a clip of constant samples, 8000 for each second: 0.5 s gives 4000 samples. Only its
// length and identity matter to the tests.
engine::AudioClip Tone(const char* name, float seconds) {
  return engine::AudioClip::FromSamples(name, std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 1000), 1, 8000);
}

class SoundManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    engine::SceneObject* holder = engine::CreateObject("Race_Manager");
    sounds = holder->AddComponent<SoundManager>();
    sounds->gameSounds = {
        {"start", Tone("start a", 0.5f)}, {"start", Tone("start b", 0.5f)}, {"countdown", Tone("beep", 0.2f)}};
    // Nothing here adds an AudioSource, so the one fetched after this frame must have been brought
    // by the SoundManager.
    Frames(1);
    source = holder->GetComponent<engine::AudioSource>();
  }
  SoundManager* sounds = nullptr;
  engine::AudioSource* source = nullptr;
};

TEST_F(SoundManagerTest, PublishesItselfAndBringsItsOwnSource) {
  EXPECT_EQ(SoundManager::Instance(), sounds);
  ASSERT_NE(source, nullptr);
}

TEST_F(SoundManagerTest, UnknownNameIsSilentButSetsTheBlend) {
  sounds->PlaySound("nothing", false);
  // The second argument picks the blend even when no entry matches: false gives 1, true gives 0.
  EXPECT_EQ(source->positional, 1.0f);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(sounds->playedSounds().back().clips, 0);
}

TEST_F(SoundManagerTest, EveryEntryOfTheNameSounds) {
  sounds->PlaySound("start", true);
  EXPECT_EQ(source->positional, 0.0f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(sounds->playedSounds().back().name, "start");
  EXPECT_EQ(sounds->playedSounds().back().clips, 2);
  sounds->PlaySound("Start", true);  // names are case-sensitive
  EXPECT_EQ(sounds->playedSounds().back().clips, 0);
}

TEST_F(SoundManagerTest, CollisionSoundPlaysAtTheShellsEffectsLevel) {
  engine::SceneObject* effects = engine::CreateObject("Effects");
  auto* effectsSource = effects->AddComponent<engine::AudioSource>();
  effectsSource->volume = 0.3f;
  MainManager::Instance()->m_SoundSource = effectsSource;
  engine::AudioClip crash = Tone("crash", 0.5f);
  sounds->PlayClip(crash, {4, 0, 2}, 0.75f);
  engine::SceneObject* shot = engine::Find("One shot audio");
  ASSERT_NE(shot, nullptr);
  auto* shotSource = shot->GetComponent<engine::AudioSource>();
  EXPECT_EQ(shotSource->volume, 0.3f);
  EXPECT_EQ(shotSource->positional, 1.0f);
  EXPECT_EQ(shotSource->clip, crash);
  EXPECT_EQ(shot->node().position(), glm::vec3(4, 0, 2));
  // The clip lasts 0.5 s, so after 0.6 s the temporary object must have removed itself.
  Seconds(0.6);
  EXPECT_EQ(engine::Find("One shot audio"), nullptr);
}

TEST_F(SoundManagerTest, StartGameSwitchesTheShellMusicToTheRaceMusic) {
  sounds->StartGame();  // no music source: nothing happens
  engine::SceneObject* music = engine::CreateObject("MusicSource");
  auto* musicSource = music->AddComponent<engine::AudioSource>();
  musicSource->loop = true;
  MainManager::Instance()->m_MusicSource = musicSource;
  sounds->backgroundMusic = Tone("race music", 2);
  sounds->StartGame();
  EXPECT_EQ(musicSource->clip, sounds->backgroundMusic);
  EXPECT_TRUE(musicSource->isPlaying());
}

TEST_F(SoundManagerTest, SoundAtALocationPlaysOnceThere) {
  sounds->PlaySoundAtLocation("countdown", {1, 2, 3});
  EXPECT_EQ(source->positional, 1.0f);
  engine::SceneObject* shot = engine::Find("One shot audio");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->node().position(), glm::vec3(1, 2, 3));
}

}  // namespace
