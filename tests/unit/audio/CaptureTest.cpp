/*
 * Checks the audio engine by its recorded output: timing, volume, looping, pitch, overlap,
 * distance, panning and which listener hears. Most tests play sounds while the game clock advances
 * in known steps, then finish the capture and measure a window for each step. The windows keep a
 * small distance from the moments of change, so that a switch in progress does not blur the
 * result. Some tests only ask the sources whether they still play, and one reads the samples of
 * the shipped loops directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "support/LogCapture.h"

namespace {

using audio_test::Capture;
using audio_test::CaptureTest;

TEST_F(CaptureTest, ClipPlayedAtAKnownTimeAppearsThenAtItsVolume) {
  auto tone = Tone("tone", 480, 0.5, 0.8);
  auto& source = MakeSource("Speaker", tone);
  source.volume = 0.5f;
  Seconds(1.0);
  // Taken from the game clock, which is also the time axis of the capture.
  double playedAt = engine().time().time();
  source.Play();
  Seconds(1.0);
  Capture capture = Finish();

  // These two stop the test on failure, because the checks below turn times into frames with the
  // rate.
  ASSERT_EQ(capture.channels, 2);
  ASSERT_EQ(capture.rate, audio_test::kRate);
  EXPECT_NEAR(capture.left.size() / static_cast<double>(capture.rate), 2.0, 0.02);
  EXPECT_EQ(capture.Peak(0.0, playedAt - 0.001), 0.0f) << "silent before the clip";
  // A 480 Hz tone at level 0.4 passes the 0.01 threshold within about 0.01 ms, so the onset is as
  // good as the start time.
  EXPECT_NEAR(capture.Onset(0.0), playedAt, 0.001);
  // Tone amplitude times source volume: 0.8 x 0.5 = 0.4 on both sides.
  EXPECT_NEAR(capture.PeakLeft(playedAt, playedAt + 0.5), 0.4f, 0.005f);
  EXPECT_NEAR(capture.PeakRight(playedAt, playedAt + 0.5), 0.4f, 0.005f);
  EXPECT_LT(capture.Peak(playedAt + 0.51, 2.0), 0.001f) << "the clip ends after half a second";
}

TEST_F(CaptureTest, SourcesKeepPlayingUntilTheClipEndsByTheGameClock) {
  auto& source = MakeSource("Speaker", Tone("tone", 300, 0.5, 0.5));
  source.Play();
  // The clip lasts 0.5 s: at 0.45 s it must still play, and at 0.55 s it must have ended.
  Seconds(0.45);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.45f, 0.02f);
  Seconds(0.1);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(CaptureTest, LoopingSourceAtPitchTwoPlaysTwiceAsFast) {
  auto tone = Tone("tone", 300, 0.25, 0.5);  // loops cleanly: 75 whole periods
  auto& normal = MakeSource("Normal", tone);
  normal.loop = true;
  normal.Play();
  Seconds(1.0);
  // Stopped so that the second half of the capture holds the fast source alone.
  normal.Stop();
  auto& fast = MakeSource("Fast", tone);
  fast.loop = true;
  fast.pitch = 2;
  fast.Play();
  Seconds(1.0);
  EXPECT_TRUE(fast.isPlaying()) << "a looping clip goes on";
  Capture capture = Finish();

  int normalCrossings = capture.ZeroCrossings(0.1, 0.9);
  int fastCrossings = capture.ZeroCrossings(1.1, 1.9);
  // Two crossings per period over 0.8 s: 480 at normal pitch and 960 at double pitch, where 300 Hz
  // sounds as 600 Hz.
  EXPECT_NEAR(normalCrossings, 2 * 300 * 0.8, 4);
  EXPECT_NEAR(fastCrossings, 2 * 600 * 0.8, 4);
}

TEST_F(CaptureTest, GlobalVolumeZeroSilencesEverythingAndOneBringsItBack) {
  auto& music = MakeSource("Music", Tone("music", 200, 0.5, 0.5));
  // Both sources loop because their clips last only 0.5 s. Without it the silence in the middle
  // could come from clips that ended instead of from the volume.
  music.loop = true;
  auto& effect = MakeSource("Effect", Tone("effect", 900, 0.5, 0.5), {3, 0, 4});
  effect.positional = 1;
  effect.loop = true;
  music.Play();
  effect.Play();
  Seconds(0.5);
  audio().SetVolume(0);
  Seconds(0.5);
  // Set through the listener class this time: both calls must reach the same global volume.
  engine::AudioListener::SetVolume(1);
  Seconds(0.5);
  Capture capture = Finish();

  EXPECT_GT(capture.Peak(0.1, 0.45), 0.3f);
  EXPECT_EQ(capture.Peak(0.55, 0.95), 0.0f);
  EXPECT_GT(capture.Peak(1.05, 1.45), 0.3f);
}

TEST_F(CaptureTest, OneShotsOverlapAndAddUp) {
  auto tone = Tone("tone", 480, 0.5, 0.3);
  auto& source = MakeSource("Speaker", tone);
  source.PlayOnce(tone);
  // 0.25 s holds 120 whole periods of 480 Hz, which puts the second shot in step with the first.
  // Out of step, the peaks would not add up to 0.45.
  Seconds(0.25);
  source.PlayOnce(tone, 0.5f);
  Seconds(0.5);
  EXPECT_FALSE(source.isPlaying());
  Capture capture = Finish();

  // The first shot sounds alone until 0.25 s, both sound until 0.5 s, and the second sounds alone
  // until 0.75 s.
  EXPECT_NEAR(capture.Peak(0.02, 0.24), 0.3f, 0.005f);
  // In step: the second shot started a whole number of the tone's periods later.
  EXPECT_NEAR(capture.Peak(0.27, 0.49), 0.3f + 0.15f, 0.01f);
  EXPECT_NEAR(capture.Peak(0.52, 0.74), 0.15f, 0.005f);
}

// The 2 s tone outlasts the four steps of 0.25 s, so each change in level comes from the source's
// position or blend.
TEST_F(CaptureTest, PositionalSoundFallsOffWithDistanceAndPansToItsSide) {
  auto tone = Tone("tone", 480, 2.0, 0.8);
  auto& source = MakeSource("Engine", tone, {0, 0, 1});
  source.positional = 1;
  source.minDistance = 1;
  source.Play();
  Seconds(0.25);
  source.node().SetPosition({0, 0, 4});  // four times the minimum distance: a quarter
  Seconds(0.25);
  source.node().SetPosition({2, 0, 0});  // to the listener's right
  Seconds(0.25);
  source.positional = 0;  // back to plain 2D level (panning stays with the 3D kind)
  Seconds(0.25);
  Capture capture = Finish();

  float near = capture.Peak(0.05, 0.24);
  float far = capture.Peak(0.30, 0.49);
  EXPECT_NEAR(far / near, 0.25f, 0.01f);
  // At twice the minimum distance half the level is left, 0.8 / 2 = 0.4, and nearly all of it must
  // be on the right.
  EXPECT_GT(capture.PeakRight(0.55, 0.74), 0.35f);
  EXPECT_LT(capture.PeakLeft(0.55, 0.74), 0.05f);
  EXPECT_NEAR(capture.Peak(0.80, 0.99), near, 0.01f) << "blend 0: no fall-off, centred";
}

TEST_F(CaptureTest, OnlyTheActiveListenerHears) {
  auto tone = Tone("tone", 480, 2.0, 0.8);
  auto& source = MakeSource("Engine", tone, {0, 0, 1});
  source.positional = 1;
  source.loop = true;
  auto* farCamera = engine::CreateObject("Far camera");
  farCamera->node().SetPosition({0, 0, -39});
  auto* farListener = farCamera->AddComponent<engine::AudioListener>();  // enabled last: it hears
  source.Play();
  Seconds(0.25);
  farListener->SetEnabled(false);  // back to the near camera
  Seconds(0.25);
  listener().object().SetActive(false);  // nobody listens
  Seconds(0.25);
  Capture capture = Finish();

  float farLevel = capture.Peak(0.05, 0.24);
  float nearLevel = capture.Peak(0.30, 0.49);
  // The source is 40 units from the far listener and 1 unit from the near one, so the levels
  // differ by a factor of 40.
  EXPECT_NEAR(farLevel / nearLevel, 1.0f / 40.0f, 0.005f);
  EXPECT_EQ(audio().activeListener(), nullptr);
  EXPECT_EQ(capture.Peak(0.55, 0.74), 0.0f);
}

TEST_F(CaptureTest, PlayClipAtPointLeavesWhenTheClipHasPlayed) {
  auto tone = Tone("crash", 480, 0.3, 0.8);
  engine::AudioSource* shot = engine::AudioSource::PlayAt(tone, {0, 0, 2}, 0.5f);
  ASSERT_NE(shot, nullptr);
  // The Ref turns false once the object is destroyed. The plain pointer shot cannot tell, so it
  // must not be used after that.
  engine::Ref<engine::SceneObject> object(&shot->object());
  EXPECT_EQ(object->name(), "One shot audio");
  EXPECT_EQ(shot->positional, 1.0f);
  Seconds(0.25);
  EXPECT_TRUE(object);
  EXPECT_TRUE(shot->isPlaying());
  // Now at 0.35 s, past the end of the 0.3 s clip: the object must have removed itself.
  Seconds(0.1);
  EXPECT_FALSE(object);
  Capture capture = Finish();
  EXPECT_GT(capture.Peak(0.05, 0.25), 0.05f);
}

}  // namespace

namespace {

// The game's own sounds: each loads by name and sounds at a clear level when played. The
// engines and skids, the bed under every race, sit lowest in the mix.
TEST_F(CaptureTest, ShippedGameSoundsLoadAndSound) {
  const std::vector<std::string> names = {"countdown", "start",      "checkpoint", "Button", "engine",
                                          "nitro",     "skid",       "crash1",     "crash2", "win",
                                          "fail",      "race_music", "title_music"};
  // The source has no clip of its own; each sound is handed to PlayOnce.
  auto& source = MakeSource("Sound manager", engine::AudioClip());
  // Start and end of each sound in game time, kept because the capture can be measured only after
  // it is finished.
  std::vector<std::pair<double, double>> windows;
  for (const auto& name : names) {
    engine::AudioClip clip = engine::AudioClip::Load(name);
    ASSERT_TRUE(clip) << name;
    double start = engine().time().time();
    source.PlayOnce(clip);
    // At most the first second of a sound is measured, which keeps the test short for the music.
    double length = std::min<double>(clip.length(), 1.0);
    Seconds(length + 0.1);
    windows.emplace_back(start, start + length);
  }
  Capture capture = Finish();
  for (size_t i = 0; i < names.size(); ++i) {
    float peak = capture.Peak(windows[i].first, windows[i].second);
    EXPECT_GT(peak, 0.15f) << names[i];
    // Full scale is 1.0, so a peak below 0.99 leaves the waveform uncut.
    EXPECT_LT(peak, 0.99f) << names[i] << " must not clip";
  }
}

// Loops must not click where they wrap: the step from the last sample to the first
// is no bigger than the steps inside the clip.
TEST(ShippedSounds, LoopsJoinWithoutAJump) {
  for (const char* name : {"engine", "nitro", "skid", "race_music", "title_music"}) {
    engine::AudioClip clip = engine::AudioClip::Load(name);
    ASSERT_TRUE(clip) << name;
    const auto& samples = clip.data()->samples;
    // The clip's own steepest step is the limit: if neighbouring samples differ by up to 900, the
    // wrap may jump by 900 but not by 901.
    int largestStep = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
      largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
    }
    EXPECT_LE(std::abs(samples.back() - samples.front()), largestStep) << name;
  }
}

}  // namespace

namespace {

// Past the mixer's voice limit the newest sounds stay silent but keep time, so game
// logic that waits for a sound to end still works.
TEST_F(CaptureTest, SoundsBeyondTheVoiceLimitKeepTimeSilently) {
  // In place before the first sound, so that the warning about the limit is caught.
  testing_support::LogCapture log;
  // Very quiet, because many play in step: even 300 of them add up to just 0.3.
  auto tone = Tone("tone", 480, 0.5, 0.001);
  std::vector<engine::AudioSource*> sources;
  for (int i = 0; i < 300; ++i) {
    sources.push_back(&MakeSource("Crowd", tone));
    sources.back()->Play();
  }
  Seconds(0.4);
  EXPECT_TRUE(std::all_of(sources.begin(), sources.end(), [](auto* s) { return s->isPlaying(); }));
  // The last source started is the newest, so it is one of those past the limit, and its clock
  // must run all the same.
  EXPECT_NEAR(sources.back()->time(), 0.4f, 0.02f);
  // 0.55 s in all, past the 0.5 s clip, so the silent sources must end along with the heard ones.
  Seconds(0.15);
  EXPECT_TRUE(std::none_of(sources.begin(), sources.end(), [](auto* s) { return s->isPlaying(); }));
  // One warning for the whole crowd, not one for each sound that stayed silent.
  EXPECT_EQ(log.CountOf("Too many sounds"), 1);
}

}  // namespace
