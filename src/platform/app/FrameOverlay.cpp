/*
 * Shows frame figures in a panel built from scene objects. The first Toggle builds the panel and
 * later ones switch its root object on and off, keeping the objects. Update is meant to be called
 * after a frame's sample has been added, since it reads the newest one to advance its own refresh
 * clock. Once that clock passes the refresh interval, it summarises the recent frames and replaces
 * the label's text.
 */
#include "platform/app/FrameOverlay.h"

#include <cstdio>

#include "platform/app/FrameStatistics.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPlacement.h"

namespace engine {

namespace {
constexpr double kRefreshSeconds = 0.5;
constexpr double kSpanSeconds = 2.0;
constexpr int kAboveEverything = 30000;
}  // namespace

// False before the first Toggle too, when no root has been built.
bool FrameOverlay::visible() const { return root_ && root_->activeOwn(); }

void FrameOverlay::Toggle() {
  if (!root_) {
    Build();
    return;
  }
  root_->SetActive(!root_->activeOwn());
  // Starting the sum at the threshold lets the next Update through whatever its frame time,
  // instead of showing old figures for another half second.
  shownFrameTime_ = kRefreshSeconds;  // fresh figures at once
}

// Builds canvas, panel and label as a chain of parents, so switching off the root is enough to
// hide them all. The persistent scene owns the objects; the overlay keeps only references to the
// root and the text.
void FrameOverlay::Build() {
  Engine& engine = Engine::Current();
  SceneObject* root = engine.persistentScene().CreateObject("Frame Statistics");
  root->AddComponent<ui::Canvas>()->sortingOrder = kAboveEverything;

  SceneObject* panel = engine.persistentScene().CreateObject("Panel", &root->node());
  auto* rect = panel->AddComponent<ui::UiPlacement>();
  rect->anchorMin = rect->anchorMax = rect->pivot = {0.0f, 1.0f};
  rect->size = {430.0f, 64.0f};
  panel->node().SetLocalPosition({8.0f, -8.0f, 0.0f});
  panel->AddComponent<ui::UiImage>()->color = {0.0f, 0.0f, 0.0f, 0.6f};

  SceneObject* label = engine.persistentScene().CreateObject("Figures", &panel->node());
  auto* labelRect = label->AddComponent<ui::UiPlacement>();
  labelRect->anchorMin = {0.0f, 0.0f};
  labelRect->anchorMax = {1.0f, 1.0f};
  labelRect->size = {-12.0f, -8.0f};
  auto* text = label->AddComponent<ui::Text>();
  text->fontSize = 13;
  text->color = {1.0f, 1.0f, 1.0f, 1.0f};
  root_ = Ref<SceneObject>(root);
  text_ = Ref<ui::Text>(text);
  shownFrameTime_ = kRefreshSeconds;
}

void FrameOverlay::Update(const FrameStatistics& statistics) {
  // The count test protects back() below, which needs at least one sample. While the panel is
  // hidden no frame time is summed and no summary is computed.
  if (!visible() || !text_ || statistics.count() == 0) return;
  shownFrameTime_ += statistics.samples().back().frame;
  if (shownFrameTime_ < kRefreshSeconds) return;
  shownFrameTime_ = 0;
  FrameSummary s = statistics.Recent(kSpanSeconds);
  // snprintf cuts a longer text to fit this buffer instead of writing past it.
  char figures[320];
  // The rate comes from the median frame time, so a few slow frames hardly move it: 16.7 ms shows
  // as 60 fps. A median of 0 shows 0 rather than dividing by it.
  std::snprintf(figures, sizeof(figures),
                "%.0f fps   frame %.1f ms  95th %.1f  99th %.1f\n"
                "busy %.1f ms: logic %.1f  physics %.1f  render %.1f  present %.1f\n"
                "medians of the last %zu frames, %s quality",
                s.frame.median > 0 ? 1000.0 / s.frame.median : 0.0, s.frame.median, s.frame.p95, s.frame.p99,
                s.busy.median, s.logic.median, s.physics.median, s.render.median, s.present.median, s.frames,
                std::string(QualityName(RenderSystem::Current().quality())).c_str());
  text_->text = figures;
}

}  // namespace engine
