/*
 * Builds a synthetic HUD and measures what its layout and batching cost in time and heap
 * allocations. The replaced global operator new bumps one shared counter, and the benchmark
 * subtracts readings taken before and after a loop of frames. The widget set keeps pointers to the
 * texts and images it made, so the update step can change the first of each between batches. The
 * engine is constructed before the widgets, and warm-up frames run before the first reading.
 */
#include "UiWidgets.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPlacement.h"
#include "platform/ui/UiSystem.h"

namespace {

// Atomic because operator new may run on several threads at once; relaxed order is enough, as only
// the total matters.
std::atomic<long> allocationCount{0};

using Clock = std::chrono::steady_clock;

// Returns the new component rather than its object, so callers nest children through `object()`.
template <class W>
W* Add(engine::SceneObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  auto* object = engine::CreateObject(name, &parent.node());
  object->AddComponent<engine::ui::UiPlacement>()->Place(anchor, position, size);
  return object->AddComponent<W>();
}

}  // namespace

// Uses malloc because allocating with new in here would recurse. A zero size becomes 1, since
// malloc(0) may return null and would then be reported as bad_alloc. The default new[] forwards
// here, so arrays are counted too.
void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

long HeapAllocations() { return allocationCount.load(std::memory_order_relaxed); }

UiWidgetSet CreateUiWidgets(int count) {
  namespace ui = engine::ui;
  UiWidgetSet set;
  set.canvas = engine::CreateObject("Canvas");
  set.canvas->AddComponent<ui::Canvas>();
  // Groups of ten: a panel, four labels, two gauges, a radial gauge and a button with its label.
  for (int group = 0; set.widgets < count; ++group) {
    // Five columns and four rows: group 7 lands in column 2, row 1, at (520, 200). Group 20 wraps
    // back onto group 0, so 200 widgets fill the grid exactly once.
    const glm::vec2 corner{40.0f + (group % 5) * 240.0f, 40.0f + (group / 5 % 4) * 160.0f};
    auto* panel = Add<ui::Panel>(*set.canvas, "racePanel", {0, 0}, corner + glm::vec2(110, 70), {220, 140});
    ++set.widgets;
    // The widget total advances with `i`, so a small count can stop partway through a group.
    for (int i = 0; i < 4 && set.widgets < count; ++i, ++set.widgets) {
      auto* text = Add<ui::Text>(panel->object(), "label", {0, 1}, {60, -12.0f - 18 * i}, {110, 18});
      text->text = i == 0 ? "Pos 2/6" : i == 1 ? "Lap 1/3" : i == 2 ? "Current 00:41:07" : "Şükrü タイム";
      text->fontSize = 14;
      set.texts.push_back(text);
    }
    for (int i = 0; i < 2 && set.widgets < count; ++i, ++set.widgets) {
      auto* bar = Add<ui::UiImage>(panel->object(), "nitroBar", {1, 1}, {-50, -20.0f - 20 * i}, {80, 12});
      bar->imageType = ui::ImageType::Filled;
      bar->fillAmount = 0.3f + 0.2f * i;
      bar->color = {0.2f, 0.9f, 0.3f, 1};
      set.images.push_back(bar);
    }
    if (set.widgets < count) {
      auto* gauge = Add<ui::UiImage>(panel->object(), "needle", {1, 0}, {-40, 40}, {60, 60});
      gauge->imageType = ui::ImageType::Filled;
      gauge->fillMethod = ui::FillMethod::Radial360;
      gauge->fillAmount = 0.7f;
      set.images.push_back(gauge);
      ++set.widgets;
    }
    // Button and label count as two, so both must fit. With a count of 9, eight are placed here,
    // the test fails, and the next group's panel becomes the ninth.
    if (set.widgets + 1 < count) {
      auto* button = Add<ui::UiImage>(panel->object(), "Pause_UI", {0, 0}, {50, 20}, {80, 28});
      button->object().AddComponent<ui::Button>();
      auto* label = Add<ui::Text>(button->object(), "label", {0.5f, 0.5f}, {0, 0}, {80, 28});
      label->text = "Pause";
      label->alignment = ui::TextAlign::Center;
      label->color = {0, 0, 0, 1};
      set.images.push_back(button);
      set.texts.push_back(label);
      set.widgets += 2;
    }
  }
  return set;
}

void UpdateSomeUiWidgets(UiWidgetSet& set, int frame) {
  // The text cycles from "0 mph" to "199 mph", the gauge from 0 to 0.99.
  if (!set.texts.empty()) set.texts.front()->SetText(std::to_string(frame % 200) + " mph");
  if (!set.images.empty()) set.images.front()->fillAmount = static_cast<float>(frame % 100) / 100.0f;
}

void RunUiWidgetBenchmark() {
  engine::Engine engine(1);
  UiWidgetSet set = CreateUiWidgets(200);
  auto& ui = engine::ui::UiSystem::Current();
  for (int i = 0; i < 3; ++i) {
    engine.Tick(1.0f / 60.0f);
    ui.BuildBatch();  // the first build lays the texts out and renders their glyphs
  }

  constexpr int kFrames = 600;
  // Read before the clock starts and again before any printing, so printf's own allocations stay
  // out of the figure.
  const long before = HeapAllocations();
  const auto start = Clock::now();
  for (int i = 0; i < kFrames; ++i) ui.BuildBatch();
  const double buildMicros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kFrames;
  const long steadyAllocations = HeapAllocations() - before;

  const long beforeTicks = HeapAllocations();
  for (int i = 0; i < kFrames; ++i) {
    engine.Tick(1.0f / 60.0f);
    ui.BuildBatch();
  }
  const long tickAllocations = HeapAllocations() - beforeTicks;

  const long beforeChanging = HeapAllocations();
  // No engine tick here, so the count covers only the label rewrite and the batch.
  for (int i = 0; i < kFrames; ++i) {
    UpdateSomeUiWidgets(set, i);
    ui.BuildBatch();
  }
  const long changingAllocations = HeapAllocations() - beforeChanging;

  std::printf("UI: %d widgets, %zu triangles in %zu draw runs\n", set.widgets, ui.batch().vertices().size() / 3,
              ui.batch().commands().size());
  std::printf("UI: layout and batch of the steady UI: %.1f us per frame\n", buildMicros);
  std::printf("UI: heap allocations per frame, steady UI (layout + batch): %.2f\n",
              static_cast<double>(steadyAllocations) / kFrames);
  std::printf("UI: heap allocations per frame, engine tick + UI batch: %.2f\n",
              static_cast<double>(tickAllocations) / kFrames);
  std::printf("UI: heap allocations per frame, one label rewritten each frame: %.2f\n",
              static_cast<double>(changingAllocations) / kFrames);
}
