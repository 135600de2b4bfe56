#pragma once
#include <optional>
#include <vector>

#include "platform/render/RenderQuality.h"

namespace engine {

class RenderSystem;
struct AppOptions;
struct FrameSample;

// Sets the render quality of a windowed run: --quality for this run, else the stored
// setting ("Quality": "low", "medium" or "high"), else measured. Measuring starts at
// high; while the first seconds' frames need more time than the display gives a frame,
// it steps down a level and measures again, then stores what it settled on. A level set
// by anyone else meanwhile ends the measuring.
class QualityChooser {
 public:
  static constexpr const char* kStoreKey = "Quality";
  // The level kept in the settings store, if one is kept and it names a level.
  static std::optional<RenderQuality> StoredQuality();
  // Keeps a level for the next start.
  static void KeepQuality(RenderQuality quality);

  // `framePeriod`: the seconds a frame may take (the limiter's; 0 for no limit: 1/60).
  QualityChooser(const AppOptions& options, RenderSystem& renderer, double framePeriod);
  void AfterFrame(const FrameSample& sample);
  bool measuring() const { return measuring_; }

 private:
  void Settle();

  RenderSystem& renderer_;
  double budget_;
  bool measuring_ = false;
  RenderQuality measured_ = RenderQuality::High;  // the level being measured
  double elapsed_ = 0;                            // seconds of frames at the level being measured
  std::vector<double> busy_;
};

}  // namespace engine
