/*
 * Collects one sample per frame and reduces spans of them to medians and percentiles. Recent and
 * Summary only pick a span; SummaryOf does the work, copying each figure into a scratch vector so
 * that the samples stay in frame order. Samples are in seconds, summaries in milliseconds. A
 * process-wide pointer lets other code reach the running statistics.
 */
#include "platform/app/FrameStatistics.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace engine {

namespace {

// A steady clock, so setting the system's time doesn't disturb the seconds counted from here.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

// Returns the pointer itself by reference, so the setter can assign through it. The pointer
// doesn't own: whoever calls SetRunning keeps the object alive, or sets null before it goes.
FrameStatistics*& RunningStatistics() {
  static FrameStatistics* running = nullptr;
  return running;
}

// Nearest-rank percentiles of one figure over a span, in milliseconds.
template <class Figure>
FramePercentiles PercentilesOf(const std::vector<FrameSample>& samples, size_t first, size_t end, Figure figure) {
  std::vector<double> values;
  values.reserve(end - first);
  for (size_t i = first; i < end; ++i) values.push_back(figure(samples[i]) * 1000.0);
  std::sort(values.begin(), values.end());
  auto at = [&](double p) {
    // Adding just under 1 before truncating rounds a fractional rank up: 50 values at 0.95 give
    // 47.5, so rank 48, at index 47. The clamp needs at least one value, which SummaryOf ensures
    // by returning early for an empty span.
    size_t rank = static_cast<size_t>(p * static_cast<double>(values.size()) + 0.999999);
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
  };
  return {at(0.5), at(0.95), at(0.99)};
}

// The median of a count over the frames that have it (negative: not counted); -1 when none has.
template <class Count>
double MedianCount(const std::vector<FrameSample>& samples, size_t first, size_t end, Count count) {
  std::vector<double> values;
  for (size_t i = first; i < end; ++i) {
    if (double value = static_cast<double>(count(samples[i])); value >= 0) values.push_back(value);
  }
  if (values.empty()) return -1;
  // For an even count this is the upper of the two middle values: 10, 20, 30, 40 gives 30, where
  // PercentilesOf would give 20.
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

FrameStatistics* FrameStatistics::Running() { return RunningStatistics(); }
void FrameStatistics::SetRunning(FrameStatistics* statistics) { RunningStatistics() = statistics; }

double FrameStatistics::SecondsSinceProgramStart() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProgramStart).count();
}

FrameSummary FrameStatistics::Recent(double seconds) const {
  // Walks back from the newest sample and includes the one that crosses the limit: with frames of
  // 0.3 s, asking for 2 s takes seven, 2.1 s in all. A shorter run is taken whole.
  size_t first = samples_.size();
  double total = 0;
  while (first > 0 && total < seconds) total += samples_[--first].frame;
  return SummaryOf(first, samples_.size());
}

FrameSummary FrameStatistics::SummaryOf(size_t first, size_t end) const {
  FrameSummary summary;
  // An end past the samples is cut back; a span left empty returns the default summary, with 0
  // frames.
  end = std::min(end, samples_.size());
  if (first >= end) return summary;
  summary.frames = end - first;
  summary.drawn = static_cast<size_t>(std::count_if(samples_.begin() + static_cast<std::ptrdiff_t>(first),
                                                    samples_.begin() + static_cast<std::ptrdiff_t>(end),
                                                    [](const FrameSample& s) { return s.drawn; }));
  summary.frame = PercentilesOf(samples_, first, end, [](const FrameSample& s) { return s.frame; });
  // Each figure is ranked on its own, so the medians may come from different frames and needn't
  // add up to the busy median.
  summary.busy = PercentilesOf(samples_, first, end, [](const FrameSample& s) { return s.busy(); });
  summary.logic = PercentilesOf(samples_, first, end, [](const FrameSample& s) { return s.logic; });
  summary.physics = PercentilesOf(samples_, first, end, [](const FrameSample& s) { return s.physics; });
  summary.render = PercentilesOf(samples_, first, end, [](const FrameSample& s) { return s.render; });
  summary.present = PercentilesOf(samples_, first, end, [](const FrameSample& s) { return s.present; });
  summary.renderProcessor = PercentilesOf(samples_, first, end, [](const FrameSample& s) { return s.renderProcessor; });
  // Frames not drawn are left out here when their counts are negative, but their times do count in
  // the percentiles above.
  summary.counts.drawCalls = MedianCount(samples_, first, end, [](const FrameSample& s) { return s.drawCalls; });
  summary.counts.triangles = MedianCount(samples_, first, end, [](const FrameSample& s) { return s.triangles; });
  summary.counts.pixels = MedianCount(samples_, first, end, [](const FrameSample& s) { return s.pixels; });
  return summary;
}

std::string FrameSummary::Line() const {
  // A longer line is cut to fit, never written past the end.
  char line[256];
  std::snprintf(line, sizeof(line),
                "%zu frames (%zu drawn): frame %.1f / %.1f / %.1f ms (median / 95th / 99th), busy %.1f ms, logic %.1f, "
                "physics %.1f, render %.1f, present %.1f ms (medians)",
                frames, drawn, frame.median, frame.p95, frame.p99, busy.median, logic.median, physics.median,
                render.median, present.median);
  return line;
}

}  // namespace engine
