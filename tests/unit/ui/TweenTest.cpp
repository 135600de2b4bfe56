/*
 * Checks easing curves as plain functions, then drives tweens through a headless engine and reads
 * the tweened fields back. A tween starts in the test body, but its target changes only as the
 * fixture steps frames of 1/60 s, so the checks count frames: a duration of 0.2 s is 12 of them.
 * Completion callbacks write to locals captured by reference, which must therefore outlive the
 * stepping. Further cases cover paused game time, repeated and replaced requests, delays, chained
 * tweens and a target destroyed halfway.
 */
#include "UiFixture.h"

#include "platform/core/Node.h"
#include "platform/ui/Alpha2D.h"
#include "platform/ui/Easing.h"
#include "platform/ui/Slider2D.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiImage.h"

namespace engine::ui::testing {
namespace {

class TweenTest : public UiTest {
 protected:
  Sprite2D* MakeSprite() { return CreateObject("fade")->AddComponent<Sprite2D>(); }
};

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (Ease ease : {Ease::Default, Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,
                    Ease::OutCubic, Ease::InOutCubic, Ease::InElastic, Ease::OutElastic, Ease::OutBack}) {
    EXPECT_FLOAT_EQ(Evaluate(ease, 0), 0) << static_cast<int>(ease);
    EXPECT_FLOAT_EQ(Evaluate(ease, 1), 1) << static_cast<int>(ease);
  }
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutCubic, 0.5f), 0.5f);
  // The first half follows 4t³: at t = 0.25 that is 4 × 0.015625 = 0.0625. The two halves meet at
  // 0.5.
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutCubic, 0.25f), 0.0625f);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);               // overshoots
  EXPECT_LT(std::abs(Evaluate(Ease::InElastic, 0.5f)), 0.05f);  // barely moves early on
  EXPECT_LT(Evaluate(Ease::InElastic, 0.9f), 0.0f);             // swings below the start
}

TEST_F(TweenTest, ReachesTheEndValueExactlyAtItsDurationForEachEasing) {
  for (Ease ease : {Ease::Linear, Ease::InElastic, Ease::OutBack, Ease::InOutCubic, Ease::Default}) {
    // A fresh sprite for each easing keeps an earlier pass's tween from writing to the colour
    // checked here.
    Sprite2D* sprite = MakeSprite();
    sprite->color = {0, 0, 0, 0};
    bool completed = false;
    Tween::Color(*sprite, {1, 1, 1, 1}, 0.2f, ease).OnComplete([&] { completed = true; });
    Frames(11);  // 11/60 s: not there yet
    EXPECT_FALSE(completed) << static_cast<int>(ease);
    Frames(1);  // 12/60 s = 0.2 s
    EXPECT_TRUE(completed) << static_cast<int>(ease);
    EXPECT_EQ(sprite->color, glm::vec4(1, 1, 1, 1)) << static_cast<int>(ease);
  }
}

TEST_F(TweenTest, ScaleAlphaAndSliderValueTween) {
  SceneObject* popup = CreateObject("popUp");
  popup->node().SetLocalScale({0, 0, 0});
  auto* fader = CreateObject("onoffPaner")->AddComponent<Alpha2D>();
  auto* bar = CreateObject("greenBar")->AddComponent<Slider2D>();
  bar->value = 0;
  auto* image = Widget<UiImage>("screenFade", {0.5f, 0.5f}, {0, 0}, {10, 10});

  Tween::Scale(*popup, {1, 1, 1}, 0.5f, Ease::Linear);
  Tween::Alpha(*fader, 0.0f, 0.5f, Ease::InOutCubic);
  Tween::Value(*bar, 1.0f, 0.5f, Ease::Linear);
  Tween::Alpha(*image, 0.25f, 0.5f, Ease::Linear);
  Frames(15);  // a quarter second
  // 15 frames are 0.25 s, half of the 0.5 s duration, so a linear tween stands at half its range.
  // The tolerance leaves room for about one frame, which moves it by 1/30.
  EXPECT_NEAR(popup->node().localScale().x, 0.5f, 0.02f);
  EXPECT_NEAR(bar->value, 0.5f, 0.02f);
  Frames(15);
  EXPECT_EQ(popup->node().localScale(), glm::vec3(1, 1, 1));
  EXPECT_FLOAT_EQ(fader->alpha, 0.0f);
  EXPECT_FLOAT_EQ(bar->value, 1.0f);
  EXPECT_FLOAT_EQ(image->color.w, 0.25f);
  // An alpha tween on an image changes the w component and must leave red, green and blue alone.
  EXPECT_EQ(glm::vec3(image->color), glm::vec3(1, 1, 1));
}

TEST_F(TweenTest, GameTimeHoldsWhilePausedUnlessUnscaled) {
  Sprite2D* held = MakeSprite();
  Sprite2D* free = MakeSprite();
  held->color = free->color = {0, 0, 0, 0};
  Tween::Color(*held, {1, 1, 1, 1}, 0.2f, Ease::Linear);
  Tween::Color(*free, {1, 1, 1, 1}, 0.2f, Ease::Linear).SetUnscaled();
  engine().time().SetTimeScale(0);
  // 20 frames are 0.33 s of real time, more than the 0.2 s the unscaled tween needs, while scaled
  // time adds nothing to the held one.
  Frames(20);
  EXPECT_EQ(held->color, glm::vec4(0, 0, 0, 0));
  EXPECT_EQ(free->color, glm::vec4(1, 1, 1, 1));
  engine().time().SetTimeScale(1);
  // 12 frames would cover 0.2 s; the thirteenth is slack. The held tween resumes from where it
  // stood and needs no new request.
  Frames(13);
  EXPECT_EQ(held->color, glm::vec4(1, 1, 1, 1));
}

TEST_F(TweenTest, RepeatedRequestKeepsTheRunningTweenAndANewTargetReplacesIt) {
  // A bar asked every frame to sweep to 1 while it sits near 0 still arrives on time.
  auto* bar = CreateObject("greenBar")->AddComponent<Slider2D>();
  bar->value = 0;
  int completions = 0;
  for (int frame = 0; frame < 73; ++frame) {
    // With 4t³ the value stays at or under 0.01 until t is about 0.136, so roughly the first ten
    // passes ask again. Restarting on each request would push the arrival past the 73 frames, and
    // keeping every callback would count more than one completion.
    if (bar->value <= 0.01f) Tween::Value(*bar, 1.0f, 1.2f, Ease::InOutCubic).OnComplete([&] { ++completions; });
    Frames(1);
  }
  EXPECT_FLOAT_EQ(bar->value, 1.0f);  // 72 moving frames = 1.2 s
  EXPECT_EQ(completions, 1);

  Sprite2D* sprite = MakeSprite();
  sprite->color = {0, 0, 0, 1};
  bool firstCompleted = false;
  Tween::Color(*sprite, {1, 1, 1, 1}, 0.2f).OnComplete([&] { firstCompleted = true; });
  // Three frames are 0.05 s, so the first tween is still running when the second asks for another
  // target.
  Frames(3);
  Tween::Color(*sprite, {0, 0, 0, 0}, 0.2f, Ease::Linear);
  // Half a second outlasts both durations: had the first tween survived, its callback would have
  // fired by now.
  Frames(30);
  EXPECT_FALSE(firstCompleted);
  EXPECT_EQ(sprite->color, glm::vec4(0, 0, 0, 0));
}

TEST_F(TweenTest, DelayedTweenAndCallbacksThatStartTheNextStep) {
  Sprite2D* sprite = MakeSprite();
  sprite->color = {0, 0, 0, 0};
  double firstEnd = 0, secondEnd = 0;
  Tween::Alpha(*sprite, 1.0f, 0.1f, Ease::Linear).SetDelay(0.5f).OnComplete([&] {
    // The times are compared as absolute clock readings: 0.5 s delay + 0.1 s = 0.6, then another
    // 0.1 s = 0.7. Frames run before the first tween is created would shift both.
    firstEnd = engine().time().time();
    Tween::Alpha(*sprite, 0.0f, 0.1f, Ease::Linear).OnComplete([&] { secondEnd = engine().time().time(); });
  });
  Seconds(0.45);
  EXPECT_FLOAT_EQ(sprite->color.w, 0.0f);
  Seconds(0.5);
  EXPECT_NEAR(firstEnd, 0.6, 1.01 / 60);
  EXPECT_NEAR(secondEnd, 0.7, 1.01 / 60);
  EXPECT_FLOAT_EQ(sprite->color.w, 0.0f);
}

TEST_F(TweenTest, TweenEndsQuietlyWithItsTarget) {
  SceneObject* popup = CreateObject("popUp");
  bool completed = false;
  Tween::Scale(*popup, {2, 2, 2}, 0.2f).OnComplete([&] { completed = true; });
  Frames(2);
  Destroy(popup);
  Frames(20);
  EXPECT_FALSE(completed);
  // A silent callback alone could hide a tween that still runs on a dead target, so the system's
  // own count must drop to zero as well.
  EXPECT_EQ(engine().System<TweenSystem>().runningCount(), 0u);
}

}  // namespace
}  // namespace engine::ui::testing
