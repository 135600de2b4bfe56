/*
 * Picks a render quality at construction, or starts measuring to find one. While measuring,
 * AfterFrame gathers the busy times of drawn frames, lets a settling period pass, and compares
 * their median with a budget. Over budget, it lowers the quality and starts a new round; otherwise
 * it stores the level and stops. The renderer must outlive the chooser, which holds a reference to
 * it.
 */
#include "platform/app/QualityChooser.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/app/AppOptions.h"
#include "platform/app/FrameStatistics.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/Store.h"

namespace engine {

namespace {
constexpr double kSettleSeconds = 1.0;   // loading and first uploads, not counted
constexpr double kMeasureSeconds = 2.0;  // then the frames that count
// At 60 frames a second the budget is 0.85 of 16.7 ms, about 14.2 ms.
constexpr double kBudgetShare = 0.85;    // of a frame's time, leaving room for busier scenes

RenderQuality Lower(RenderQuality quality) {
  return quality == RenderQuality::High ? RenderQuality::Medium : RenderQuality::Low;
}
}  // namespace

QualityChooser::QualityChooser(const AppOptions& options, RenderSystem& renderer, double framePeriod)
    : renderer_(renderer), budget_(kBudgetShare * (framePeriod > 0 ? framePeriod : 1.0 / 60.0)) {
  // A level asked for in the options returns before measuring starts, so it is never written to
  // the store from here.
  if (auto asked = ParseQuality(options.quality)) {
    renderer_.SetQuality(*asked);
    return;
  }
  if (auto stored = StoredQuality()) {
    renderer_.SetQuality(*stored);
    return;
  }
  if (Store* store = Store::Current(); store && store->Has(kStoreKey)) {
    spdlog::warn("Stored quality \"{}\" is not low, medium or high; measuring again", store->GetString(kStoreKey));
  }
  renderer_.SetQuality(RenderQuality::High);
  measured_ = RenderQuality::High;
  measuring_ = true;
}

void QualityChooser::AfterFrame(const FrameSample& sample) {
  if (!measuring_ || !sample.drawn) return;  // a frame left out says nothing about the cost of drawing
  // Checked before the sample is used, so a frame drawn at another level never enters this level's
  // median.
  if (renderer_.quality() != measured_) {
    // Chosen while it was measured (a settings control): that choice stands and is kept by its chooser.
    spdlog::info("Quality {} chosen while measuring; measuring stopped", QualityName(renderer_.quality()));
    measuring_ = false;
    return;
  }
  elapsed_ += sample.frame;
  if (elapsed_ < kSettleSeconds) return;
  // Busy time leaves out the limiter's sleep; the whole frame time would sit near the period
  // however little work was done.
  busy_.push_back(sample.busy());
  if (elapsed_ < kSettleSeconds + kMeasureSeconds) return;
  // This reorders busy_, which does no harm: the order of frames no longer matters by now. The
  // push above guarantees at least one value.
  std::nth_element(busy_.begin(), busy_.begin() + busy_.size() / 2, busy_.end());
  const double median = busy_[busy_.size() / 2];
  const RenderQuality current = renderer_.quality();
  // Low is kept even when it is over budget, since there is nothing below it. From High that makes
  // at most three rounds, each about 3 s of drawn frames.
  if (median > budget_ && current != RenderQuality::Low) {
    spdlog::info("Frames take {:.1f} ms at {} quality; trying {}", median * 1000.0, QualityName(current),
                 QualityName(Lower(current)));
    renderer_.SetQuality(Lower(current));
    // Has to follow SetQuality: with the old level left here, the next frame would take our own
    // step down for someone else's choice and stop measuring.
    measured_ = renderer_.quality();
    elapsed_ = 0;
    busy_.clear();
    return;
  }
  spdlog::info("Quality {} chosen: frames take {:.1f} ms", QualityName(current), median * 1000.0);
  Settle();
}

std::optional<RenderQuality> QualityChooser::StoredQuality() {
  Store* store = Store::Current();
  if (!store || !store->Has(kStoreKey)) return std::nullopt;
  return ParseQuality(store->GetString(kStoreKey));
}

// Saves at once rather than leaving it to a later save; without a store it does nothing.
void QualityChooser::KeepQuality(RenderQuality quality) {
  if (Store* store = Store::Current()) {
    store->SetString(kStoreKey, QualityName(quality));
    store->Save();
  }
}

void QualityChooser::Settle() {
  measuring_ = false;
  KeepQuality(renderer_.quality());
}

}  // namespace engine
