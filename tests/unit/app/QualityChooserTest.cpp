/*
 * Checks how the render quality level is picked at start-up: from the command line, from the
 * stored choice or by measuring frames. The tests build a chooser with a target of 1/60 s, feed it
 * made-up frames and then read the renderer's level, the measuring flag and the stored text. Time
 * passes for the chooser through the durations in the samples, so seconds of play take no real
 * waiting.
 */
#include <gtest/gtest.h>

#include "platform/app/AppOptions.h"
#include "platform/app/FrameStatistics.h"
#include "platform/app/QualityChooser.h"
#include "platform/render/RenderSystem.h"
#include "support/EngineFixture.h"

namespace {

using engine::RenderQuality;

class QualityChooserTest : public testing_support::EngineTest {
 protected:
  engine::RenderSystem& renderer() { return engine::RenderSystem::Current(); }
  // Feeds `seconds` of 60 Hz frames that are each busy for `busyMs`.
  static void Feed(engine::QualityChooser& chooser, double seconds, double busyMs) {
    // A frame lasts at least 1/60 s and waits for what is left over: 6 ms of work gives a 16.7 ms
    // frame with 10.7 ms of wait, while 30 ms of work gives a 30 ms frame with none.
    engine::FrameSample sample;
    sample.frame = std::max(busyMs, 1000.0 / 60.0) / 1000.0;
    sample.wait = sample.frame - busyMs / 1000.0;
    for (double t = 0; t < seconds; t += sample.frame) chooser.AfterFrame(sample);
  }
  engine::AppOptions options_;
};

TEST_F(QualityChooserTest, SlowFramesStepDownUntilTheyFitAndTheChoiceIsStored) {
  engine::QualityChooser chooser(options_, renderer(), 1.0 / 60.0);
  EXPECT_TRUE(chooser.measuring());
  EXPECT_EQ(renderer().quality(), RenderQuality::High);
  // Each feed of 3.5 s is long enough for one step down but too short for two.
  Feed(chooser, 3.5, 30.0);
  EXPECT_EQ(renderer().quality(), RenderQuality::Medium);
  Feed(chooser, 3.5, 30.0);
  EXPECT_EQ(renderer().quality(), RenderQuality::Low);
  Feed(chooser, 3.5, 30.0);  // nothing lower: low stays
  EXPECT_FALSE(chooser.measuring());
  EXPECT_EQ(store().GetString(engine::QualityChooser::kStoreKey), "low");
}

TEST_F(QualityChooserTest, FramesWithRoomKeepHighAndTheFirstSecondDoesNotCount) {
  engine::QualityChooser chooser(options_, renderer(), 1.0 / 60.0);
  // Five frames of 200 ms, 1.0 s in all. If they counted, they would speak for a lower level.
  Feed(chooser, 0.9, 200.0);  // loading
  Feed(chooser, 2.5, 6.0);
  EXPECT_FALSE(chooser.measuring());
  EXPECT_EQ(renderer().quality(), RenderQuality::High);
  EXPECT_EQ(store().GetString(engine::QualityChooser::kStoreKey), "high");
}

// A level set meanwhile (the garage's quality row, which stores it itself) ends the measuring:
// slow frames afterwards neither step it down nor store another level over it.
TEST_F(QualityChooserTest, ALevelSetWhileMeasuringStandsAndIsNotOverwritten) {
  engine::QualityChooser chooser(options_, renderer(), 1.0 / 60.0);
  Feed(chooser, 1.5, 30.0);
  renderer().SetQuality(RenderQuality::Medium);
  store().SetString(engine::QualityChooser::kStoreKey, "medium");
  // More than twice the 3.5 s that is enough for a step down, so a chooser still measuring would
  // show here.
  Feed(chooser, 8.0, 30.0);
  EXPECT_FALSE(chooser.measuring());
  EXPECT_EQ(renderer().quality(), RenderQuality::Medium);
  EXPECT_EQ(store().GetString(engine::QualityChooser::kStoreKey), "medium");
}

TEST_F(QualityChooserTest, TheCommandLineWinsOverTheStoreWhichWinsOverMeasuring) {
  store().SetString(engine::QualityChooser::kStoreKey, "medium");
  {
    // The inner scope ends this chooser before the next one is built on the same renderer.
    engine::QualityChooser chooser(options_, renderer(), 1.0 / 60.0);
    EXPECT_FALSE(chooser.measuring());
    EXPECT_EQ(renderer().quality(), RenderQuality::Medium);
  }
  options_.quality = "low";
  engine::QualityChooser chooser(options_, renderer(), 1.0 / 60.0);
  EXPECT_EQ(renderer().quality(), RenderQuality::Low);
  Feed(chooser, 5.0, 2.0);
  EXPECT_EQ(store().GetString(engine::QualityChooser::kStoreKey), "medium");  // this run's choice is not stored

  store().SetString(engine::QualityChooser::kStoreKey, "ultra");  // damaged: measured again
  // The option has to go too, or "low" would still decide and nothing would be measured.
  options_.quality.clear();
  EXPECT_TRUE(engine::QualityChooser(options_, renderer(), 1.0 / 60.0).measuring());
}

}  // namespace
