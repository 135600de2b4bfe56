// The title's tap-driven panels and decorative bars, tapped through the real input and
// the toolkit's 2D ray casts.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/ui/Alpha2D.h"
#include "platform/ui/BoxCollider2D.h"
#include "platform/ui/Slider2D.h"
#include "platform/ui/Sprite2D.h"
#include "platform/ui/SpriteRoot.h"
#include "shell/Achivement.h"
#include "shell/Messages.h"
#include "shell/ProgressManager.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::SceneObject;
using engine::ui::Sprite2D;

// Each test builds a small title of its own under one SpriteRoot, sets the component's fields by
// hand and then works it through taps or the passing of time. The pointers layer, popup and
// content stay null until AddPanel fills them, so a panel test has to call it first.
class TitlePanelsTest : public testing_support::EngineTest {
 protected:
  TitlePanelsTest() {
    rootObject = engine::CreateObject("Title UI");
    root = rootObject->AddComponent<engine::ui::SpriteRoot>();
  }

  // Without a parent the object goes directly under the root. The position is local to the parent,
  // so buttons inside the popup are placed relative to the popup.
  SceneObject* Add(const char* name, SceneObject* parent = nullptr, glm::vec2 at = {0, 0}) {
    SceneObject* object = engine::CreateObject(name, &(parent ? parent : rootObject)->node());
    object->node().SetLocalPosition({at, 0});
    return object;
  }
  // A tap target: a 100x60 picture the pointer can hit.
  SceneObject* Button(const char* name, SceneObject* parent, glm::vec2 at) {
    SceneObject* button = Add(name, parent, at);
    auto* picture = button->AddComponent<Sprite2D>();
    picture->width = 100;
    picture->height = 60;
    picture->depth = 20;
    button->AddComponent<engine::ui::BoxCollider2D>();
    return button;
  }
  SceneObject* Badge(const char* name, SceneObject* parent, const char* sprite) {
    SceneObject* badge = Add(name, parent);
    // The tests compare the sprite's name, which carries the number the badge shows.
    badge->AddComponent<Sprite2D>()->spriteName = sprite;
    return badge;
  }
  // The panel's layer and its hidden popup with the scrolling content; the panel component
  // sits under the toolkit root, as in the title.
  template <class Panel>
  Panel* AddPanel(const char* menuButton) {
    layer = Add("Menu Buttons");
    layer->AddComponent<engine::ui::Alpha2D>();
    // The caller names the button because each panel opens on its own one: menu04_achivement for
    // Achivement, menu03_message for Messages.
    Button(menuButton, layer, {-500, 200});
    popup = Add("Popup");
    // The fade in starts from 0, so an alpha of 1 later proves that it ran to its end.
    popup->AddComponent<engine::ui::Alpha2D>()->alpha = 0;
    content = Add("scrollBox", popup);
    // Panel can be a component that has the fields Popup, onoffPaner and scrollBox. They are
    // filled before the frame below runs, so the panel does not go through a frame without them.
    auto* panel = Add("Panel")->AddComponent<Panel>();
    panel->Popup = popup;
    panel->onoffPaner = layer;
    panel->scrollBox = content;
    popup->SetActive(false);
    Frames(1);
    return panel;
  }

  void Tap(SceneObject* object) {
    // The object's position becomes a screen point and is fed in as a scripted click, so the
    // toolkit decides what is hit there, just as with a real pointer. The two frames let the click
    // arrive and take effect; they also add to the delays the tests measure.
    const glm::vec2 at = root->ToScreen(object->node().position());
    engine::Input::Current().LoadScriptText("0 click " + std::to_string(at.x) + " " + std::to_string(at.y));
    Frames(2);
  }
  // Works for layer and popup, which AddPanel gives an Alpha2D; content has none.
  static float AlphaOf(SceneObject* object) { return object->GetComponent<engine::ui::Alpha2D>()->alpha; }
  static std::string SpriteOf(SceneObject* object) { return object->GetComponent<Sprite2D>()->spriteName; }

  SceneObject* rootObject = nullptr;
  engine::ui::SpriteRoot* root = nullptr;
  SceneObject* layer = nullptr;
  SceneObject* popup = nullptr;
  SceneObject* content = nullptr;
  testing_support::LogCapture log;
};

TEST_F(TitlePanelsTest, TheMenuButtonFadesThePanelInAndTheBackButtonHidesItASecondLater) {
  auto* panel = AddPanel<moltarra::Achivement>("menu04_achivement");
  // The pointer is kept because the button lies in the hidden popup, and Find returns only objects
  // on screen.
  SceneObject* back = Button("Btn_back", popup, {-250, 180});
  Tap(engine::Find("menu04_achivement"));
  EXPECT_TRUE(popup->activeOwn());
  EXPECT_TRUE(content->activeOwn());
  Seconds(0.9);
  EXPECT_EQ(AlphaOf(popup), 1.0f);
  EXPECT_EQ(AlphaOf(layer), 0.0f);

  Tap(back);
  EXPECT_FALSE(content->activeOwn()) << "the content goes at once";
  // The popup is switched off one second after the tap on back. At 0.9 s it is already fully faded
  // but still active, and 0.15 s later, at 1.05 s, it has to be off.
  Seconds(0.9);
  EXPECT_TRUE(popup->activeOwn()) << "the panel stays while it fades";
  EXPECT_EQ(AlphaOf(popup), 0.0f);
  Seconds(0.15);
  EXPECT_FALSE(popup->activeOwn());
  EXPECT_EQ(AlphaOf(layer), 1.0f);
  // Opening and closing the panel leaves the count at its starting 2; only taps on items lower it.
  EXPECT_EQ(panel->itemsNotLookedAt(), 2);
}

TEST_F(TitlePanelsTest, OpeningAgainWhileThePanelFadesOutKeepsItOpen) {
  AddPanel<moltarra::Achivement>("menu04_achivement");
  SceneObject* back = Button("Btn_back", popup, {-250, 180});
  Tap(engine::Find("menu04_achivement"));
  Seconds(1);
  Tap(back);
  // 0.3 s is well inside the one second before the popup is switched off. That moment would come
  // about 0.7 s after the second opening, so the 1.5 s below runs past it and shows that the
  // earlier hide no longer applies.
  Seconds(0.3);
  Tap(engine::Find("menu04_achivement"));
  Seconds(1.5);
  EXPECT_TRUE(popup->activeOwn());
  EXPECT_EQ(AlphaOf(popup), 1.0f);
}

TEST_F(TitlePanelsTest, EachTapOnAnAchievementCountsTheBadgeDownTillItGoes) {
  auto* panel = AddPanel<moltarra::Achivement>("menu04_achivement");
  SceneObject* heart = Button("heart_btn", content, {0, 60});
  SceneObject* coins = Button("coins_btn", content, {0, -60});
  SceneObject* heartNormal = Add("heart", content);
  SceneObject* heartDim = Add("heart dimmed", content);
  SceneObject* mark = Add("progress", content);
  SceneObject* markDim = Add("progress dimmed", content);
  heartDim->SetActive(false);
  markDim->SetActive(false);
  panel->heartNormal = heartNormal;
  panel->heartDim = heartDim;
  panel->progress_02 = mark;
  panel->progress_02_dim = markDim;
  // The count starts at 2, matching this sprite. The first tap makes it 1 and changes the sprite
  // to the 01 picture, the second makes it 0 and removes the badge.
  panel->alramImageOut = Badge("achivement_badge", layer, "achivement_alram_02@sprite");
  Tap(engine::Find("menu04_achivement"));
  EXPECT_EQ(panel->itemsNotLookedAt(), 2) << "opening the panel looks at nothing";

  Tap(heart);
  EXPECT_FALSE(heartNormal->activeOwn());
  EXPECT_TRUE(heartDim->activeOwn());
  EXPECT_FALSE(mark->activeOwn());
  EXPECT_TRUE(markDim->activeOwn());
  EXPECT_EQ(SpriteOf(panel->alramImageOut.Get()), "achivement_alram_01@sprite");

  Tap(heart);  // the same item again counts as a second
  // The handle itself turns false once the badge is removed, so its sprite can no longer be read
  // through it.
  EXPECT_FALSE(panel->alramImageOut) << "the badge is gone at 0";
  Tap(coins);
  EXPECT_TRUE(log.Contains("coins"));
  // The count does not stop at 0: a third tap takes it to -1, with no badge left to update.
  EXPECT_EQ(panel->itemsNotLookedAt(), -1);
}

TEST_F(TitlePanelsTest, ReadingBothMessagesClearsBothBadges) {
  auto* panel = AddPanel<moltarra::Messages>("menu03_message");
  SceneObject* first = Button("heart_normal_btn", content, {0, 60});
  SceneObject* second = Button("conis_normal_btn", content, {0, -60});
  SceneObject* rowNormal = Add("row", content);
  SceneObject* rowDim = Add("row dimmed", content);
  rowDim->SetActive(false);
  panel->list02Normal = rowNormal;
  panel->list02Dim = rowDim;
  panel->alramImageIn = Badge("count", popup, "count_02@sprite");
  panel->alramImageOut = Badge("message_badge", layer, "message_alram_02@sprite");
  // This one can be hit like the others, but its name is not one the panel counts as a message.
  SceneObject* miss = Button("panel", popup, {300, -200});
  Tap(engine::Find("menu03_message"));

  Tap(miss);
  EXPECT_EQ(panel->itemsNotLookedAt(), 2) << "a tap on something else changes nothing";
  // The second message is read first, because list02Normal and list02Dim are the row that changes
  // with it. Both badges go from 2 to 1 together, and the other message then removes both.
  Tap(second);
  EXPECT_FALSE(rowNormal->activeOwn());
  EXPECT_TRUE(rowDim->activeOwn());
  EXPECT_EQ(SpriteOf(panel->alramImageIn.Get()), "count_01@sprite");
  EXPECT_EQ(SpriteOf(panel->alramImageOut.Get()), "message_alram_01@sprite");
  Tap(first);
  EXPECT_FALSE(panel->alramImageIn);
  EXPECT_FALSE(panel->alramImageOut);
}

TEST_F(TitlePanelsTest, TheBarsSweepBetweenNearlyEmptyAndFullEachAtItsOwnPace) {
  auto addBar = [this](const char* name) {
    SceneObject* bar = Add(name);
    auto* slider = bar->AddComponent<engine::ui::Slider2D>();
    slider->value = 0;
    return slider;
  };
  engine::ui::Slider2D* green = addBar("green");
  engine::ui::Slider2D* loading = addBar("loading");
  SceneObject* holder = Add("bars");
  // The holder is inactive before the component is added, which leaves time to fill greenBar and
  // loadingBar before they are needed.
  holder->SetActive(false);
  auto* bars = holder->AddComponent<moltarra::ProgressManager>();
  bars->greenBar = &green->object();
  bars->loadingBar = &loading->object();
  holder->SetActive(true);  // the sliders are taken when the component is made

  Frames(1);  // the sweeps start here and move from the next frame
  Seconds(0.6);
  // Halfway through the 1.2 s sweep the value should be near the middle; the wide range does not
  // tie the test to an exact curve.
  EXPECT_GT(green->value, 0.3f);
  EXPECT_LT(green->value, 0.7f);
  Seconds(0.6);
  EXPECT_EQ(green->value, 1.0f) << "up in 1.2 s";
  EXPECT_LT(loading->value, 1.0f) << "the loading bar takes 3 s";
  // This brings the total to 2.42 s, just past the 2.4 s of one sweep up and one down, so the low
  // end has been reached even if the frames do not divide the time evenly.
  Seconds(1.22);
  EXPECT_NEAR(green->value, 0.01f, 1e-6f) << "and down to 0.01 in the next 1.2 s";
  Seconds(0.05);
  EXPECT_GT(green->value, 0.01f) << "then up again";
}

}  // namespace
