/*
 * Checks two effects that work on a text label: one blinks the label by moving its alpha, the
 * other writes an averaged frame rate into it and colours it by speed. Label tests build their
 * label through LabelWith, advance game time with chosen frame lengths, then read text and colour
 * back.
 */
#include <gtest/gtest.h>

#include <string>

#include "hud/FramerateCounter.h"
#include "hud/TextAlpha.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

namespace {

using moltarra::FramerateCounter;
using moltarra::TextAlpha;

class TextEffectsTest : public testing_support::EngineTest {
 protected:
  template <class Effect>
  engine::ui::Text& LabelWith(const std::string& text) {
    engine::SceneObject* object = engine::CreateObject("Label");
    auto* label = object->AddComponent<engine::ui::Text>();
    label->text = text;
    label->color = {0.2f, 0.4f, 0.6f, 1.0f};
    object->AddComponent<Effect>();
    return *label;
  }
};

TEST_F(TextEffectsTest, BlinkingLabelFadesInAndOutOncePerSecondKeepingItsColour) {
  engine::ui::Text& label = LabelWith<TextAlpha>("Wrong Way!");
  const struct {
    double at;
    float alpha;
  } samples[] = {{0.25, 0.5f}, {0.5, 1.0f}, {0.75, 0.5f}, {1.0, 0.0f}, {1.25, 0.5f}, {1.5, 1.0f}};
  for (const auto& sample : samples) {
    // Seconds takes a duration, so the time already run is subtracted; rounding to whole frames
    // does not add up from sample to sample.
    Seconds(sample.at - engine().time().time());
    SCOPED_TRACE(testing::Message() << "at " << engine().time().time() << " s");
    EXPECT_NEAR(label.color.w, sample.alpha, 0.02f);
    EXPECT_FLOAT_EQ(label.color.x, 0.2f);
    EXPECT_FLOAT_EQ(label.color.y, 0.4f);
    EXPECT_FLOAT_EQ(label.color.z, 0.6f);
  }
}

TEST_F(TextEffectsTest, BlinkingLeavesAnEmptyOrSwitchedOffLabelAlone) {
  engine::ui::Text& empty = LabelWith<TextAlpha>("");
  engine::ui::Text& off = LabelWith<TextAlpha>("Final Lap!");
  off.SetEnabled(false);
  // A blinking label would stand between the half alpha of 0.25 s and the full alpha of 0.5 s
  // here, so a reading of 1 means it was not touched.
  Seconds(0.3);
  EXPECT_FLOAT_EQ(empty.color.w, 1.0f);
  EXPECT_FLOAT_EQ(off.color.w, 1.0f);
}

TEST_F(TextEffectsTest, FrameRateColourBands) {
  const glm::vec4 green{0, 1, 0, 1}, yellow{1, 1, 0, 1}, red{1, 0, 0, 1};
  // Both limits are exclusive: above 30 is green, between 20 and 30 yellow, below 20 red. Exactly
  // 30 or 20 belongs to no band and keeps the colour passed in, so 30 after red stays red.
  const struct {
    float fps;
    glm::vec4 before, after;
  } cases[] = {
      {60, red, green},   {30.1f, red, green}, {30, red, red},   {29.9f, green, yellow}, {20.1f, red, yellow},
      {20, green, green}, {19.9f, green, red}, {0, yellow, red}, {30, yellow, yellow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " fps");
    EXPECT_EQ(FramerateCounter::BandColor(c.fps, c.before), c.after);
  }
}

TEST_F(TextEffectsTest, FrameRateIsAveragedOverHalfASecondAndShownWithOneDecimal) {
  engine::ui::Text& label = LabelWith<FramerateCounter>("");
  Frames(2, 1.0f / 60.0f);  // the counter starts on its first frame
  // Cleared so that the text checked next must have been written during the following 0.51 s.
  label.text.clear();
  Seconds(0.51, 1.0f / 60.0f);
  EXPECT_EQ(label.text, "60.0 FPS");
  EXPECT_EQ(label.color, glm::vec4(0, 1, 0, 1));
  Seconds(1.5, 0.1f);  // the first average still holds frames of the rate before
  EXPECT_EQ(label.text, "10.0 FPS");
  EXPECT_EQ(label.color, glm::vec4(1, 0, 0, 1));
  Seconds(1.5, 0.04f);
  EXPECT_EQ(label.text, "25.0 FPS");
  EXPECT_EQ(label.color, glm::vec4(1, 1, 0, 1));
}

// While the game is paused frames have no length: the counter waits with the last rate
// instead of dividing by nothing.
TEST_F(TextEffectsTest, PausedFramesLeaveTheLastRateStanding) {
  engine::ui::Text& label = LabelWith<FramerateCounter>("");
  Seconds(0.6, 1.0f / 60.0f);
  ASSERT_EQ(label.text, "60.0 FPS");
  engine().time().SetTimeScale(0);
  Frames(120);
  EXPECT_EQ(label.text, "60.0 FPS");
  engine().time().SetTimeScale(1);
  // Frames of 0.05 s give 1 / 0.05 = 20, which shows that counting resumes after the pause.
  Seconds(1.5, 0.05f);
  EXPECT_EQ(label.text, "20.0 FPS");
}

}  // namespace
