/*
 * Averages the frame rate over an interval and writes it, coloured by band, to the text on the
 * same object. OnFrame adds up the rates of the single frames and counts the interval down; when
 * it runs out, ShowRate prints their mean and clears the sums for the next one.
 */
#include "hud/FramerateCounter.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/math/Formats.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"

namespace moltarra {

MOLTARRA_COMPONENT(FramerateCounter);

namespace {
constexpr glm::vec4 kGreen{0, 1, 0, 1};
constexpr glm::vec4 kYellow{1, 1, 0, 1};
constexpr glm::vec4 kRed{1, 0, 0, 1};
}  // namespace

void FramerateCounter::Describe(engine::Fields& f) { f.Add("updateInterval", &FramerateCounter::updateInterval); }

void FramerateCounter::OnStart() {
  fpsText = GetComponent<engine::ui::Text>();
  timeleft = updateInterval;
}

glm::vec4 FramerateCounter::BandColor(float fps, const glm::vec4& previous) {
  if (fps > 30) return kGreen;
  if (fps > 20 && fps < 30) return kYellow;
  if (fps < 20) return kRed;
  return previous;
}

void FramerateCounter::OnFrame() {
  const engine::Time& time = engine::Time::Current();
  // A paused frame has no length to take a rate from: it is left out.
  if (!(time.frameTime() > 0)) return;
  timeleft -= time.frameTime();
  // Dividing the time scale by the scaled frame length gives the real rate: at scale 0.5 a real
  // frame of 20 ms counts as 10 ms, and 0.5 / 0.01 = 50.
  accum += time.timeScale() / time.frameTime();
  ++frames;
  if (timeleft <= 0) ShowRate();
}

void FramerateCounter::ShowRate() {
  // The divisor is at least 1, because OnFrame counts the current frame before it calls this.
  const float fps = accum / static_cast<float>(frames);
  color = BandColor(fps, color);
  if (engine::ui::Text* label = fpsText.Get()) {
    label->SetText(engine::math::FormatF1(fps) + " FPS");
    label->color = color;
  }
  accum = 0;
  frames = 0;
  timeleft = updateInterval;
}

}  // namespace moltarra
