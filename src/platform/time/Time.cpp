#include "platform/time/Time.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace engine {

Time& Time::Current() { return Engine::Current().time(); }

void Time::BeginFrame(float realDeltaTime) {
  realDeltaTime = std::max(realDeltaTime, 0.0f);
  realFrameTime_ = realDeltaTime;
  realTime_ += realDeltaTime;
  frameTime_ = std::min(realDeltaTime, kMaxFrameTime) * timeScale_;
  time_ += frameTime_;
  ++frameCount_;
}

bool Time::NextFixedStep() {
  // A step is due while the fixed clock lags the frame clock by a whole step.
  // The small tolerance keeps a 1/50 s frame from drifting to zero or two steps.
  if (fixedTime_ + kFixedStepTime <= time_ + 1e-7) {
    fixedTime_ += kFixedStepTime;
    inFixedStep_ = true;
    return true;
  }
  inFixedStep_ = false;
  return false;
}

}  // namespace engine
