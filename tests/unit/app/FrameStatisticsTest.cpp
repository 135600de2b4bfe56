/*
 * Checks how frame timings given in seconds are condensed into summaries in milliseconds. Each
 * test adds samples to a fresh collector, then asks for a summary of the whole run, of a recent
 * span or of an index range. The expected values follow by hand from the samples.
 */
#include <gtest/gtest.h>

#include "platform/app/FrameStatistics.h"

namespace {

// Render time is half the frame time and renderProcessor a quarter, so a mixed-up field shows as a
// wrong number. The counts keep their defaults.
engine::FrameSample Frame(double ms, double waitMs = 0) {
  engine::FrameSample s;
  s.frame = ms / 1000.0;
  s.wait = waitMs / 1000.0;
  s.render = ms / 2000.0;
  s.renderProcessor = ms / 4000.0;
  return s;
}

TEST(FrameStatistics, PercentilesAreNearestRankOverTheWholeRun) {
  engine::FrameStatistics stats;
  for (int ms = 100; ms >= 1; --ms) stats.Add(Frame(ms, 0.5));  // order must not matter
  engine::FrameSummary s = stats.Summary();
  EXPECT_EQ(s.frames, 100u);
  EXPECT_DOUBLE_EQ(s.frame.median, 50.0);
  EXPECT_DOUBLE_EQ(s.frame.p95, 95.0);
  EXPECT_DOUBLE_EQ(s.frame.p99, 99.0);
  // Busy time leaves out the wait: 50 - 0.5 = 49.5 ms.
  EXPECT_DOUBLE_EQ(s.busy.median, 49.5);
  EXPECT_DOUBLE_EQ(s.render.median, 25.0);
  EXPECT_DOUBLE_EQ(s.renderProcessor.median, 12.5);
  EXPECT_DOUBLE_EQ(s.renderProcessor.p99, 24.75);
}

TEST(FrameStatistics, RecentSpansTheLastSecondsAndEmptySpansAreZero) {
  engine::FrameStatistics stats;
  EXPECT_EQ(stats.Recent(2.0).frames, 0u);
  EXPECT_DOUBLE_EQ(stats.Summary().frame.p99, 0.0);
  for (int i = 0; i < 50; ++i) stats.Add(Frame(100));  // five slow seconds
  for (int i = 0; i < 60; ++i) stats.Add(Frame(10));   // then fast frames, 0.6 s
  engine::FrameSummary recent = stats.Recent(1.0);
  // 60 x 10 ms is 0.6 s, and four frames of 100 ms fill the other 0.4 s.
  EXPECT_EQ(recent.frames, 64u);  // the 60 fast frames and the slow ones that make up the second
  EXPECT_DOUBLE_EQ(recent.frame.median, 10.0);
  // 0.99 x 64 rounds up to rank 64, the slowest frame.
  EXPECT_DOUBLE_EQ(recent.frame.p99, 100.0);
  // The range is cut at the 110 samples held.
  EXPECT_EQ(stats.SummaryOf(50, 500).frames, 60u);
  EXPECT_NE(stats.Summary().Line().find("110 frames"), std::string::npos);
}

TEST(FrameStatistics, CountsAreMediansOverTheFramesThatWereCounted) {
  engine::FrameStatistics stats;
  EXPECT_DOUBLE_EQ(stats.Summary().counts.pixels, -1.0);
  for (int i = 0; i < 5; ++i) {
    engine::FrameSample s = Frame(10);
    s.drawCalls = 40 + i;
    s.triangles = 1000 * (i + 1);
    s.pixels = i == 0 ? -1 : 900000 + i;  // the first frame has no count yet
    stats.Add(s);
  }
  engine::FrameSummary s = stats.Summary();
  EXPECT_DOUBLE_EQ(s.counts.drawCalls, 42.0);
  EXPECT_DOUBLE_EQ(s.counts.triangles, 3000.0);
  EXPECT_DOUBLE_EQ(s.counts.pixels, 900003.0);  // the upper middle of the four counted
  engine::FrameStatistics uncounted;
  uncounted.Add(Frame(10));
  EXPECT_DOUBLE_EQ(uncounted.Summary().counts.pixels, -1.0);
}

}  // namespace
