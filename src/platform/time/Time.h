#pragma once
#include <cstdint>

namespace engine {

// The game clock. Game time is real time times the time scale; at scale 0 nothing
// advances. Inside a fixed step, frameTime() and time() read the fixed-step clock.
class Time {
 public:
  static constexpr float kFixedStepTime = 0.02f;
  static constexpr float kMaxFrameTime = 1.0f / 3.0f;

  static Time& Current();

  float frameTime() const { return inFixedStep_ ? fixedStepTime() : frameTime_; }
  float realFrameTime() const { return realFrameTime_; }
  float fixedStepTime() const { return kFixedStepTime; }
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double fixedTime() const { return fixedTime_; }
  double realTime() const { return realTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  uint64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  // Driven by the engine's frame loop.
  void BeginFrame(float realDeltaTime);
  bool NextFixedStep();  // true while another fixed step is due this frame
  void EndFixedSteps() { inFixedStep_ = false; }

 private:
  float frameTime_ = 0;
  float realFrameTime_ = 0;
  double time_ = 0;
  double realTime_ = 0;
  double fixedTime_ = 0;
  float timeScale_ = 1;
  uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
