/*
 * Feeds the input system scripted lines or raw SDL events, steps the engine frame by frame and
 * checks what keys, axes, mouse, touches, tilt and typed text report. Script times run on game
 * time, so nothing happens until a test advances frames, and a script has to be loaded before the
 * frames it is meant to act on. Down and up states, pointer events and typed text belong to a
 * single frame, which is why the tests stop on exact frames before they look.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::Input;
using engine::Key;
using engine::PointerEvent;
using engine::TouchPhase;

class InputTest : public testing_support::EngineTest {
 protected:
  Input& input() { return Input::Current(); }

  // Runs no frame if the time has already been reached. The 1e-9 margin keeps a sum of frame
  // lengths that lands a hair below the target from costing one extra frame.
  void AdvanceTo(double seconds) {
    while (engine().time().time() < seconds - 1e-9) Frames(1);
  }
  // Runs frames until game time reaches `seconds`, collecting the frame times at
  // which `probe` held.
  template <class Probe>
  std::vector<double> TimesWhen(double seconds, Probe probe) {
    // The probe is asked after each frame, so a state that already holds on entry is not recorded.
    // A result of size one therefore proves that the state lasted a single frame within the span.
    std::vector<double> times;
    while (engine().time().time() < seconds - 1e-9) {
      Frames(1);
      if (probe()) times.push_back(engine().time().time());
    }
    return times;
  }
};

TEST_F(InputTest, ScriptedKeyIsDownOnExactlyOneFrameHeldAfterAndMovesTheAxis) {
  input().LoadScriptText("0.5 key down UpArrow\n1.5 key up UpArrow\n", "test");
  std::vector<double> downFrames, upFrames, heldFrames;
  std::vector<float> vertical;
  while (engine().time().time() < 2.0 - 1e-9) {
    Frames(1);
    double t = engine().time().time();
    if (input().GetKeyDown(Key::UpArrow)) downFrames.push_back(t);
    if (input().GetKeyUp(Key::UpArrow)) upFrames.push_back(t);
    if (input().GetKey(Key::UpArrow)) heldFrames.push_back(t);
    // One entry per frame, the first taken at 1/60 s, so the value for a given time sits at index
    // time * 60 - 1: 0.5 s is entry 29.
    vertical.push_back(input().Axis("Vertical"));
  }
  ASSERT_EQ(downFrames.size(), 1u);
  // Half a frame of tolerance at 60 frames a second accepts only the frame nearest to the scripted
  // time.
  EXPECT_NEAR(downFrames[0], 0.5, 1.0 / 120);
  ASSERT_EQ(upFrames.size(), 1u);
  EXPECT_NEAR(upFrames[0], 1.5, 1.0 / 120);
  EXPECT_EQ(heldFrames.size(), 60u) << "held from the down frame up to the frame before the release";

  // The axis rises at 3 units a second: a third after 1/9 s, full after 1/3 s; it
  // falls back as fast.
  auto at = [&](double seconds) { return vertical[static_cast<size_t>(std::lround(seconds * 60)) - 1]; };
  EXPECT_NEAR(at(0.5), 3.0f / 60, 1e-4f);
  // The frame of the press already moves the axis by 3/60 = 0.05, so five frames later it has made
  // six steps: 6 * 0.05 = 0.3.
  EXPECT_NEAR(at(0.5 + 5.0 / 60), 0.3f, 1e-4f);
  EXPECT_FLOAT_EQ(at(0.9), 1.0f);
  // The fall also begins on the frame of the release: ten steps of 0.05 down from 1 leave 0.5.
  EXPECT_NEAR(at(1.5 + 9.0 / 60), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(at(1.9), 0.0f);
}

TEST_F(InputTest, RealEventsCountFromTheNextFrameAndRawAxisIgnoresSmoothing) {
  Frames(1);
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_A;
  input().HandleEvent(event);
  EXPECT_FALSE(input().GetKey(Key::A)) << "not before the frame it belongs to";
  Frames(1);
  EXPECT_TRUE(input().GetKeyDown(Key::A));
  EXPECT_FLOAT_EQ(input().RawAxis("Horizontal"), -1.0f);
  // One frame of smoothing has moved this axis by 3/60, while the raw one is at its end at once.
  EXPECT_NEAR(input().Axis("Horizontal"), -0.05f, 1e-5f);
  event.key.repeat = 1;  // key repeat is no new press
  input().HandleEvent(event);
  Frames(1);
  EXPECT_FALSE(input().GetKeyDown(Key::A));
  EXPECT_TRUE(input().GetKey(Key::A));
}

TEST_F(InputTest, TurningRoundStartsTheAxisFromRest) {
  input().LoadScriptText(
      "0.0 key down D\n"
      "0.5 key up D\n"
      "0.5 key down LeftArrow\n",
      "test");
  // Stops one frame short of the change of keys, with the axis fully to the right.
  AdvanceTo(0.5 - 1.0 / 60);
  EXPECT_FLOAT_EQ(input().Axis("Horizontal"), 1.0f);
  AdvanceTo(0.5);
  // The opposite key drops the old value to 0 before the first step of 0.05. Without that the axis
  // would still read 0.95 to the right.
  EXPECT_NEAR(input().Axis("Horizontal"), -0.05f, 1e-5f);
}

TEST_F(InputTest, PressesLastOneFrameAndFramesCanTimeEvents) {
  // An "f" after the number counts frames instead of seconds, and "press" stands for a down on
  // that frame and an up on the next. Both keys share frame 3, so events due together all take
  // effect.
  input().LoadScriptText("3f key press Return\n3f key press V\n", "test");
  Frames(2);
  EXPECT_FALSE(input().GetKey(Key::Return));
  Frames(1);
  EXPECT_TRUE(input().GetKeyDown(Key::Return));
  EXPECT_TRUE(input().GetKey(Key::Return));
  EXPECT_TRUE(input().GetKeyDown(Key::V));
  Frames(1);
  EXPECT_TRUE(input().GetKeyUp(Key::Return));
  EXPECT_FALSE(input().GetKey(Key::Return));
  EXPECT_TRUE(input().scriptFinished());
}

TEST_F(InputTest, MousePressesCarryScreenPositionsAndPointerEvents) {
  input().LoadScriptText("1.0 mouse move 90 190\n1.0 mouse down 0 100 200\n1.25 mouse up 0 110 210\n2.0 click 5 6\n",
                         "test");
  auto downs = TimesWhen(1.1, [&] { return input().GetMouseButtonDown(0); });
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_TRUE(input().GetMouseButton(0));
  // The button event brings its own position, which replaces the 90, 190 of the move on the same
  // frame.
  EXPECT_EQ(input().mousePosition(), glm::vec2(100, 200));
  Seconds(0.15);
  EXPECT_TRUE(input().GetMouseButtonUp(0));
  ASSERT_EQ(input().pointerEvents().size(), 1u);
  EXPECT_EQ(input().pointerEvents()[0].type, PointerEvent::Type::Up);
  // The mouse reports pointer id -1, while a touch reports its finger id, as the 7 in the touch
  // test below.
  EXPECT_EQ(input().pointerEvents()[0].pointerId, -1);
  EXPECT_EQ(input().pointerEvents()[0].position, glm::vec2(110, 210));

  Seconds(0.75);  // the click: down on its frame, up on the next
  ASSERT_EQ(input().pointerEvents().size(), 1u);
  EXPECT_EQ(input().pointerEvents()[0].type, PointerEvent::Type::Down);
  EXPECT_TRUE(input().GetMouseButtonDown(0));
  Frames(1);
  EXPECT_TRUE(input().GetMouseButtonUp(0));
  EXPECT_EQ(input().mousePosition(), glm::vec2(5, 6));
}

TEST_F(InputTest, TouchesAreTrackedPerFingerAndTheFirstActsAsTheMouse) {
  input().SetScreenSize(1280, 720);
  input().LoadScriptText(
      "0.1 touch down 7 100 600\n"
      "0.2 touch down 8 1200 600\n"
      "0.3 touch move 7 150 610\n"
      "0.4 touch up 7 150 610\n"
      "0.5 touch up 8 1200 600\n"
      "0.6 tap 3 640 360\n",
      "test");
  AdvanceTo(0.1);
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().GetTouch(0).fingerId, 7);
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Began);
  EXPECT_NEAR(input().GetTouch(0).position.x, 100, 1e-3);
  EXPECT_NEAR(input().GetTouch(0).position.y, 600, 1e-3);
  EXPECT_TRUE(input().GetMouseButtonDown(0));
  ASSERT_EQ(input().pointerEvents().size(), 1u);
  EXPECT_EQ(input().pointerEvents()[0].pointerId, 7);

  AdvanceTo(0.2);
  ASSERT_EQ(input().touchCount(), 2);
  // A finger without an event on this frame stays in the list as stationary. Indices follow the
  // order in which the fingers came down.
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input().GetTouch(1).phase, TouchPhase::Began);
  EXPECT_FALSE(input().GetMouseButtonDown(0)) << "only the first finger is the mouse";

  AdvanceTo(0.3);
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_NEAR(input().GetTouch(0).deltaPosition.x, 50, 1e-3);
  EXPECT_NEAR(input().mousePosition().x, 150, 1e-3);

  AdvanceTo(0.4);
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input().GetMouseButtonUp(0));
  Frames(1);
  // A lifted finger is still counted on the frame it ends and leaves the list on the next, so
  // index 0 now means finger 8.
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().GetTouch(0).fingerId, 8);

  AdvanceTo(0.5);
  EXPECT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_FALSE(input().GetMouseButtonUp(0)) << "the second finger never was the mouse";

  AdvanceTo(0.6);  // a tap: began on its frame, ended on the next
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Began);
  Frames(1);
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
  Frames(1);
  EXPECT_EQ(input().touchCount(), 0);
}

TEST_F(InputTest, TiltComesFromTheScriptAndKeysStandInBeforeAnyReading) {
  input().LoadScriptText("0.0 key down RightArrow\n0.5 tilt 0.3 -0.1 -0.95\n1.0 tilt -1.6 0 -0.2\n", "test");
  Seconds(0.4);
  EXPECT_EQ(input().acceleration(), glm::vec3(1, 0, -1)) << "keys tilt until a sensor reports";
  Seconds(0.1);
  EXPECT_NEAR(input().acceleration().x, 0.3f, 1e-6f);
  EXPECT_NEAR(input().acceleration().y, -0.1f, 1e-6f);
  EXPECT_NEAR(input().acceleration().z, -0.95f, 1e-6f);
  Seconds(0.5);
  EXPECT_NEAR(input().acceleration().x, -1.6f, 1e-6f) << "beyond one g when shaken";
}

TEST_F(InputTest, TypedTextArrivesOnItsFrame) {
  input().LoadScriptText("0.5 text Çağrı the rider, who types a long name\n", "test");
  Seconds(0.5);
  // Everything after the command is the text, with its spaces, comma and non-ASCII letters kept.
  EXPECT_EQ(input().inputString(), "Çağrı the rider, who types a long name");
  Frames(1);
  EXPECT_EQ(input().inputString(), "");
}

TEST_F(InputTest, BadScriptLinesAreReportedAndTheRestPlays) {
  // Has to exist before the script is loaded, because the bad lines are reported while it is being
  // read, before any frame runs.
  testing_support::LogCapture log;
  input().LoadScriptText(
      "# a comment\n"
      "\n"
      "0.1 key down Nonsense\n"
      "soon key down A\n"
      "0.1 mouse down 7 1 2\n"
      "0.1 jump\n"
      "0.1 key down A   # this one is fine\n",
      "bad.txt");
  EXPECT_EQ(log.CountOf("[error]"), 4) << log.text();
  EXPECT_TRUE(log.Contains("bad.txt line 3"));
  EXPECT_TRUE(log.Contains("bad.txt line 6"));
  Seconds(0.1);
  EXPECT_TRUE(input().GetKeyDown(Key::A));

  EXPECT_FALSE(input().LoadScript(tempDir() / "missing.txt"));
  EXPECT_TRUE(log.Contains("missing.txt"));
  EXPECT_EQ(input().Axis("Throttle"), 0.0f);
  // The second read checks that an unknown axis gives 0 every time but is logged only once.
  EXPECT_EQ(input().Axis("Throttle"), 0.0f);
  EXPECT_EQ(log.CountOf("\"Throttle\""), 1);
}

TEST_F(InputTest, ScriptFileTimesCountFromWhenItIsLoaded) {
  Seconds(1.0);
  auto path = tempDir() / "play.txt";
  // The temporary stream closes at the end of this statement, so the line is on disk before
  // LoadScript opens the file.
  std::ofstream(path) << "0.5s key down LeftShift\n";
  ASSERT_TRUE(input().LoadScript(path));
  auto downs = TimesWhen(2.0, [&] { return input().GetKeyDown(Key::LeftShift); });
  ASSERT_EQ(downs.size(), 1u);
  // Loaded at 1.0 s, the event for 0.5 s falls due at 1.5 s of game time.
  EXPECT_NEAR(downs[0], 1.5, 1.0 / 120);
}

}  // namespace
