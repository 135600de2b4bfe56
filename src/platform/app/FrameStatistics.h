#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Where one frame's time went, in seconds. `frame` runs from this frame's start to the
// next one's, so it includes the wait for the next frame (`wait`).
struct FrameSample {
  double frame = 0;
  double logic = 0;    // components' hooks, sequences, delayed calls, the UI's layout
  double physics = 0;  // the physics steps
  double render = 0;   // drawing, without presenting
  double present = 0;  // handing the frame to the window
  // The drawing thread's processor time in drawing and presenting (see FrameCost).
  double renderProcessor = 0;
  double wait = 0;  // the frame limiter's sleep
  // What the renderer drew, figures that do not depend on the machine's load.
  int drawCalls = 0;
  int triangles = 0;      // main passes and shadow map
  long long pixels = -1;  // fragments shaded; -1 when not counted
  // False when the picture had not changed and the frame was not drawn (the counts are
  // then -1 and stay out of the medians).
  bool drawn = true;
  double busy() const { return frame - wait; }
};

// The median, 95th and 99th percentile of one figure, in milliseconds.
struct FramePercentiles {
  double median = 0;
  double p95 = 0;
  double p99 = 0;
};

// The medians of the renderer's counts over a span of frames.
struct FrameCounts {
  double drawCalls = 0;
  double triangles = 0;
  double pixels = -1;  // -1 when no frame of the span was counted
};

// What a span of frames cost.
struct FrameSummary {
  size_t frames = 0;
  size_t drawn = 0;  // frames drawn, the others showed the picture before them
  FramePercentiles frame, busy, logic, physics, render, present, renderProcessor;
  FrameCounts counts;
  // One line for the log and the overlay.
  std::string Line() const;
};

// The frame times of a windowed run: every frame is kept (a long race is a few hundred
// thousand numbers), so the whole run and its last seconds can both be summed up.
class FrameStatistics {
 public:
  // The statistics of the program's run, null when none are kept. They stay until the
  // program ends, so what is written as the game closes still sees them. Headless runs
  // step a constant frame time and add no frames.
  static FrameStatistics* Running();
  static void SetRunning(FrameStatistics* statistics);
  // Seconds since the program started (since its libraries were set up, just before main).
  static double SecondsSinceProgramStart();

  void Add(const FrameSample& sample) { samples_.push_back(sample); }
  size_t count() const { return samples_.size(); }
  const std::vector<FrameSample>& samples() const { return samples_; }

  FrameSummary Summary() const { return SummaryOf(0, samples_.size()); }
  // The frames of the last `seconds` of frame time.
  FrameSummary Recent(double seconds) const;
  // Frames [first, end).
  FrameSummary SummaryOf(size_t first, size_t end) const;

 private:
  std::vector<FrameSample> samples_;
};

}  // namespace engine
