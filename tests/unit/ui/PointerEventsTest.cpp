/*
 * Drives the UI with pointer, text and key input and checks which widget reacts and how. Points
 * are written in canvas units and converted by Screen before they enter the UI system, either as
 * separate down, move and up events or as a whole click. Listeners add to local counters or
 * strings, which the tests compare after the input. Some widget state is read at once, while other
 * state is read only after Frames has run.
 */
#include "UiFixture.h"

#include "platform/core/ComponentRegistry.h"

#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiImage.h"

namespace engine::ui::testing {
namespace {

// Records the pointer events its object receives.
class PointerProbe : public Component, public PointerHandler {
 public:
  void OnPointerDown(const PointerEvent&) override { log += "down "; }
  void OnPointerUp(const PointerEvent&) override { log += "up "; }
  void OnPointerClick(const PointerEvent&) override { log += "click "; }
  void OnPointerDrag(const PointerEvent&) override { log += "drag "; }
  std::string log;
};

// A scene operation reached from a button set up in a file.
class ClickCounter : public Component {
 public:
  int clicks = 0;
  void OnClick() { ++clicks; }
  // The string given here is the name a button's onClickCalls entry uses to reach the method, so
  // the two must stay the same.
  static void Describe(Fields& f) { f.Op("OnClick", &ClickCounter::OnClick); }
};
MOLTARRA_COMPONENT(ClickCounter);

// Press, Move and Release let a test stop halfway through a gesture, which a single Click call
// cannot do.
class PointerEventsTest : public UiTest {
 protected:
  PointerEvent At(PointerEvent::Kind kind, glm::vec2 canvasPoint) {
    PointerEvent e;
    e.kind = kind;
    e.position = Screen(canvasPoint);
    return e;
  }
  void Press(glm::vec2 p) { ui().HandlePointer(At(PointerEvent::Kind::Down, p)); }
  void Move(glm::vec2 p) { ui().HandlePointer(At(PointerEvent::Kind::Move, p)); }
  void Release(glm::vec2 p) { ui().HandlePointer(At(PointerEvent::Kind::Up, p)); }

  // The listener keeps a reference to the caller's counter, so that variable must outlive any
  // click on the button. The image gives the button its area: 200x80 about the canvas centre, or x
  // 540 to 740 and y 320 to 400.
  Button* MakeButton(int& clicks) {
    auto* image = Widget<UiImage>("Button", {0.5f, 0.5f}, {0, 0}, {200, 80});
    auto* button = image->object().AddComponent<Button>();
    button->onClick.AddListener([&clicks] { ++clicks; });
    return button;
  }
};

TEST_F(PointerEventsTest, ClickOnAButtonFiresItsListenerOnce) {
  int clicks = 0;
  MakeButton(clicks);
  EXPECT_TRUE(ui().Click(Screen({640, 360})));
  EXPECT_EQ(clicks, 1);
  // Further frames without input must not fire the click again.
  Frames(3);
  EXPECT_EQ(clicks, 1);
}

// A click needs both the press and the release on the same button, so each half is tried alone.
TEST_F(PointerEventsTest, ReleaseAwayFromThePressedButtonIsNoClick) {
  int clicks = 0;
  MakeButton(clicks);
  Press({640, 360});
  Release({100, 100});
  EXPECT_EQ(clicks, 0);
  // Pressed outside and released over it: no click either.
  Press({100, 100});
  Release({640, 360});
  EXPECT_EQ(clicks, 0);
}

TEST_F(PointerEventsTest, ButtonThatIsNotInteractableOrHiddenIgnoresClicks) {
  int clicks = 0;
  Button* button = MakeButton(clicks);
  button->interactable = false;
  ui().Click(Screen({640, 360}));
  EXPECT_EQ(clicks, 0);
  button->interactable = true;
  // An inactive object is not hit at all, so Click finds nothing and returns false, whereas the
  // case above only checks that the listener stays silent.
  button->object().SetActive(false);
  EXPECT_FALSE(ui().Click(Screen({640, 360})));
  EXPECT_EQ(clicks, 0);
}

TEST_F(PointerEventsTest, DownDragUpAndClickReachTheHandlerThroughAChildLabel) {
  auto* image = Widget<UiImage>("Item", {0.5f, 0.5f}, {0, 0}, {200, 80});
  auto* probe = image->object().AddComponent<PointerProbe>();
  auto* label = Widget<Text>("Label", {0.5f, 0.5f}, {0, 0}, {200, 80}, &image->object());
  label->catchesPointer = true;  // the label is hit; the event goes up to its parent's handler
  Press({640, 360});
  // A move while pressed arrives as a drag. The release point is still over the item, so a click
  // follows the up event.
  Move({650, 360});
  Release({650, 360});
  EXPECT_EQ(probe->log, "down drag up click ");
}

TEST_F(PointerEventsTest, APanelOnTopTakesThePointerFromTheButtonBelow) {
  int clicks = 0;
  MakeButton(clicks);
  // The cover fills the canvas and is created after the button, so it lies on top and is the
  // object hit, although it has no click handler of its own.
  auto* cover = Widget<Panel>("Cover", {0.5f, 0.5f}, {0, 0}, {1280, 720});
  EXPECT_EQ(ui().ObjectAt(Screen({640, 360})), &cover->object());
  ui().Click(Screen({640, 360}));
  EXPECT_EQ(clicks, 0);
  cover->catchesPointer = false;
  ui().Click(Screen({640, 360}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, HigherSortingOrderCanvasIsHitFirst) {
  int lowClicks = 0, highClicks = 0;
  MakeButton(lowClicks);
  SceneObject* top = CreateObject("Popup Canvas");
  top->AddComponent<Canvas>()->sortingOrder = 5;
  // The popup's 100x100 square and the 200x80 button both contain the canvas centre, so the
  // sorting order has to settle which one gets the click.
  auto* image = Widget<UiImage>("Popup Button", {0.5f, 0.5f}, {0, 0}, {100, 100}, top);
  image->object().AddComponent<Button>()->onClick.AddListener([&] { ++highClicks; });
  ui().Click(Screen({640, 360}));
  EXPECT_EQ(highClicks, 1);
  EXPECT_EQ(lowClicks, 0);
}

TEST_F(PointerEventsTest, ButtonCallsTheOperationsSetUpInTheScene) {
  int clicks = 0;
  Button* button = MakeButton(clicks);
  auto* counter = button->object().AddComponent<ClickCounter>();
  // The target is the button's own object, where ClickCounter sits. One click must run both this
  // call and the listener added in code, so both counters reach 1.
  button->onClickCalls.push_back({Ref<SceneObject>(&button->object()), "OnClick"});
  EXPECT_TRUE(ui().ClickObject(button->object()));
  EXPECT_EQ(counter->clicks, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, PressedButtonIsTintedAndTheTintDoesNotChangeItsColour) {
  int clicks = 0;
  Button* button = MakeButton(clicks);
  auto* image = button->GetComponent<UiImage>();
  image->color = {1, 0, 0, 1};
  Press({640, 360});
  // The tint multiplies the image's colour: red 1 x 0.78 = 0.78, while green and blue stay 0. It
  // shows in drawColor alone, so color keeps the value that was set.
  EXPECT_EQ(image->drawColor(), glm::vec4(0.78f, 0, 0, 1));
  Release({640, 360});
  EXPECT_EQ(image->drawColor(), image->color);
  button->interactable = false;
  // The press above shows its tint at once, but a change of the interactable field is checked only
  // after a frame has run.
  Frames(1);
  EXPECT_EQ(image->drawColor(), glm::vec4(0.78f, 0, 0, 0.5f));
  EXPECT_EQ(image->color, glm::vec4(1, 0, 0, 1));
}

TEST_F(PointerEventsTest, ToggleFlipsOnClickAndShowsItsMark) {
  auto* image = Widget<UiImage>("Toggle", {0.5f, 0.5f}, {0, 0}, {40, 40});
  auto* toggle = image->object().AddComponent<Toggle>();
  SceneObject* mark = CreateObject("Checkmark", &image->node());
  toggle->graphic = mark;
  std::vector<bool> heard;
  toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
  ui().ClickObject(image->object());
  // The toggle starts on, so the first click turns it off and hides the mark, which gives the
  // order false, true in the list.
  EXPECT_FALSE(toggle->isOn);
  EXPECT_FALSE(mark->activeOwn());
  ui().ClickObject(image->object());
  EXPECT_TRUE(toggle->isOn);
  EXPECT_TRUE(mark->activeOwn());
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(PointerEventsTest, SliderFollowsThePointerAndMovesItsFill) {
  auto* background = Widget<UiImage>("Slider", {0.5f, 0.5f}, {0, 0}, {400, 20});
  auto* slider = background->object().AddComponent<Slider>();
  SceneObject* fill = CreateObject("Fill", &background->node());
  fill->AddComponent<UiPlacement>()->Stretch();
  slider->fillRect = fill;
  // Starts outside the slider's 0 to 1 range, so a listener that is never called cannot pass for
  // one that heard a value.
  float heard = -1;
  slider->onValueChanged.AddListener([&](float v) { heard = v; });
  // The bar is 400 wide about x = 640, so it runs from 440 to 840, and (540 - 440) / 400 = 0.25.
  Press({540, 360});  // a quarter along
  EXPECT_NEAR(slider->value, 0.25f, 1e-4);
  // The pointer is now 60 units past the bar's right end. The slider that took the press still
  // follows it, and the value stops at 1.
  Move({900, 360});  // beyond the end
  EXPECT_FLOAT_EQ(slider->value, 1.0f);
  EXPECT_FLOAT_EQ(heard, 1.0f);
  Release({900, 360});
  slider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(fill->GetComponent<UiPlacement>()->anchorMax.x, 0.5f);
}

TEST_F(PointerEventsTest, InputFieldTakesTypedTextWhileFocused) {
  auto* frame = Widget<UiImage>("Name Field", {0.5f, 0.5f}, {0, 0}, {300, 40});
  auto* field = frame->object().AddComponent<InputField>();
  auto* label = Widget<Text>("Text", {0.5f, 0.5f}, {0, 0}, {300, 40}, &frame->object());
  field->textComponent = label;
  field->characterLimit = 6;
  std::string ended;
  field->onEndEdit.AddListener([&](const std::string& t) { ended = t; });

  ui().HandleTextInput("ignored");
  EXPECT_EQ(field->text, "");
  ui().ClickObject(frame->object());
  ASSERT_TRUE(field->isFocused());
  ui().HandleTextInput("Şükrü");
  // Five characters are in already, so only the Y fits under the limit of six and the rest of the
  // text is dropped.
  ui().HandleTextInput("Yılmaz");
  EXPECT_EQ(field->text, "ŞükrüY");  // six characters, not six bytes
  ui().HandleKey(UiKey::Backspace);
  EXPECT_EQ(field->text, "Şükrü");
  // The label is brought up to date by a frame. The bar at its end marks the cursor and is never
  // part of field->text.
  Frames(1);
  EXPECT_EQ(label->text, "Şükrü|");
  ui().Click(Screen({10, 10}));  // elsewhere
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, "Şükrü");
  Frames(1);
  EXPECT_EQ(label->text, "Şükrü");
}

}  // namespace
}  // namespace engine::ui::testing
