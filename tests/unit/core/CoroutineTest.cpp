/*
 * Checks that sequences wait on game time, on conditions and on each other, and when they are
 * stopped. Sequencer records an event at each step, so the tests run frames and read the number
 * and order of events to see how far a sequence got. A last test covers the seeded random numbers.
 */
#include <gtest/gtest.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/time/Coroutine.h"
#include "support/EngineFixture.h"

namespace {

class Sequencer : public engine::Component {
 public:
  std::vector<std::pair<std::string, double>> events;
  bool gate = false;

  // Started at time 0 it records "3", "2", "1" and "go" at about 0, 1, 2 and 3 seconds: four
  // events over three waits.
  engine::Coroutine Countdown() {
    for (int i = 3; i > 0; --i) {
      events.emplace_back(std::to_string(i), engine::Time::Current().time());
      co_await engine::Wait(1);
    }
    events.emplace_back("go", engine::Time::Current().time());
  }
  engine::Coroutine Gated() {
    co_await engine::WaitUntil([this] { return gate; });
    events.emplace_back("open", 0);
    co_await engine::NextFrame();
    events.emplace_back("next", 0);
    // Awaiting another sequence holds this one until the inner one has finished, so "after" comes
    // behind "go".
    co_await Countdown();
    events.emplace_back("after", 0);
  }
};
MOLTARRA_COMPONENT(Sequencer);

using CoroutineTest = testing_support::EngineTest;

TEST_F(CoroutineTest, WaitsRunOnGameTimeAndFreezeAtTimeScaleZero) {
  auto* s = engine::CreateObject("S")->AddComponent<Sequencer>();
  s->StartRoutine(s->Countdown());
  ASSERT_EQ(s->events.size(), 1u);  // runs at once to its first wait
  Seconds(1.5);
  EXPECT_EQ(s->events.size(), 2u);
  engine().time().SetTimeScale(0);
  // Many frames pass, but no game time, so the half-finished wait must not advance.
  Frames(600);
  EXPECT_EQ(s->events.size(), 2u);
  engine().time().SetTimeScale(1);
  // With the 1.5 seconds from before this makes 3.5, just past the last wait.
  Seconds(2.0);
  ASSERT_EQ(s->events.size(), 4u);
  EXPECT_EQ(s->events[3].first, "go");
  for (size_t i = 1; i < s->events.size(); ++i) {
    // A wait can only end on a frame, so each gap may run over by up to one frame of 1/60 s. The
    // frozen stretch must not show in any gap.
    EXPECT_NEAR(s->events[i].second - s->events[i - 1].second, 1.0, 1.0 / 60 + 1e-6);
  }
}

TEST_F(CoroutineTest, StopsOnDeactivationAndDestructionButNotOnDisable) {
  auto* disabled = engine::CreateObject("D")->AddComponent<Sequencer>();
  disabled->StartRoutine(disabled->Countdown());
  disabled->SetEnabled(false);
  auto* deactivated = engine::CreateObject("X")->AddComponent<Sequencer>();
  deactivated->StartRoutine(deactivated->Countdown());
  auto* destroyed = engine::CreateObject("Y")->AddComponent<Sequencer>();
  destroyed->StartRoutine(destroyed->Countdown());
  // Taken before the destruction, so the test can ask later whether the object is gone without
  // touching the raw pointer.
  engine::Ref<Sequencer> destroyedRef(destroyed);
  deactivated->object().SetActive(false);
  engine::Destroy(&destroyed->object());
  Seconds(4);
  EXPECT_EQ(disabled->events.size(), 4u);
  EXPECT_EQ(deactivated->events.size(), 1u);
  deactivated->object().SetActive(true);  // a stopped sequence does not come back
  Seconds(4);
  EXPECT_EQ(deactivated->events.size(), 1u);
  EXPECT_FALSE(destroyedRef);
  // Nothing may linger: one sequence ran to its end and the other two were stopped.
  EXPECT_EQ(engine().coroutines().runningCount(), 0u);
}

TEST_F(CoroutineTest, ConditionsNextFrameAndNestedSequences) {
  auto* s = engine::CreateObject("S")->AddComponent<Sequencer>();
  s->StartRoutine(s->Gated());
  Frames(5);
  EXPECT_TRUE(s->events.empty());
  s->gate = true;
  Frames(1);
  ASSERT_EQ(s->events.size(), 1u);
  Frames(1);
  ASSERT_EQ(s->events.size(), 3u);  // "next", then the nested countdown's "3"
  EXPECT_EQ(s->events[2].first, "3");
  Seconds(3.1);
  // "open", "next", the countdown's four events, then "after".
  ASSERT_EQ(s->events.size(), 7u);
  EXPECT_EQ(s->events.back().first, "after");
}

TEST(RandomTest, SeededRunsRepeatAndBoundsHold) {
  engine::Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    int x = a.Range(0, 4);
    // Both generators are drawn from equally often, so equal seeds must give equal numbers. The
    // integer upper bound is left out: 0 to 3 can come up, 4 cannot.
    EXPECT_EQ(x, b.Range(0, 4));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 4);
  }
  // An empty range gives back its bound.
  EXPECT_EQ(a.Range(5, 5), 5);
  float f = a.Range(-1.0f, 1.0f);
  EXPECT_GE(f, -1.0f);
  EXPECT_LE(f, 1.0f);
}

}  // namespace
