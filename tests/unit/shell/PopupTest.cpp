/*
 * Drives the pop-ups, the more-games button and the result card's effects on small hand-made
 * scenes, and checks what they show as time passes. Objects are mostly made hidden, given their
 * components and references, and only then switched on, so that the components start fully wired.
 * The tests then step frames or seconds and look at scale, colour and visibility, both midway and
 * at the end. Pausing stops game time, so waits across a pause are counted in frames.
 */
#include <gtest/gtest.h>

#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/ui/Sprite2D.h"
#include "shell/ButtonPause.h"
#include "shell/FxParticle.h"
#include "shell/MoreClick.h"
#include "shell/PopupManager.h"
#include "shell/starManager.h"
#include "support/EngineFixture.h"

namespace {

class PopupTest : public testing_support::EngineTest {
 protected:
  // The language override belongs to the whole process and would otherwise reach the tests that
  // run next.
  ~PopupTest() override { engine::Device::SetLanguageOverride(""); }
};

TEST_F(PopupTest, ThePausePopupFadesInThenStopsTimeAndCloseStartsItAgain) {
  engine::SceneObject* popup = engine::CreateObject("Popup");
  popup->SetActive(false);
  engine::SceneObject* veil = engine::CreateObject("Veil");
  auto* veilSprite = veil->AddComponent<engine::ui::Sprite2D>();
  veilSprite->color = {0, 0, 0, 0};
  engine::SceneObject* holder = engine::CreateObject("Pause Button");
  // The holder stays hidden until popUp and fadeImage are set; switching it on earlier would start
  // the component without them.
  holder->SetActive(false);
  auto* pause = holder->AddComponent<moltarra::ButtonPause>();
  pause->popUp = popup;
  pause->fadeImage = veil;
  holder->SetActive(true);
  Frames(1);

  pause->PopupOpen();
  EXPECT_TRUE(popup->activeOwn());
  Frames(6);  // 0.1 s
  EXPECT_EQ(engine().time().timeScale(), 1.0f) << "time runs while the veil fades in";
  // With the six before, this makes 15 frames or 0.25 s at 60 a second, by which the fade has
  // ended and time has stopped.
  Frames(9);  // frames, not seconds: game time stands still once the popup has stopped it
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  EXPECT_EQ(veilSprite->color, glm::vec4(1, 1, 1, 1));

  pause->PopupClose();
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  EXPECT_FALSE(popup->activeOwn());
  // Time runs again after the close, so seconds can be used. The popup itself has gone at once and
  // only the veil needs this time to fade.
  Seconds(0.3);
  EXPECT_EQ(veilSprite->color, glm::vec4(0, 0, 0, 0));
}

TEST_F(PopupTest, MoreGamesOpensThePageOfTheDevicesLanguage) {
  auto* more = engine::CreateObject("btn_more")->AddComponent<moltarra::MoreClick>();
  // The pairs point at the component's own page fields, so a changed address needs no change here.
  // French stands for a language without a page of its own and gets the default.
  for (auto [language, page] : {std::pair{"Turkish", &more->turkishPage}, std::pair{"Japanese", &more->japanesePage},
                                std::pair{"French", &more->defaultPage}}) {
    engine::Device::SetLanguageOverride(language);
    more->OnClick();
    EXPECT_EQ(engine::Device::lastOpenedWebAddress(), *page) << language;
  }
}

}  // namespace

namespace {

using engine::ui::Sprite2D;

class TitlePopupTest : public testing_support::EngineTest {
 protected:
  engine::SceneObject* Hidden(const char* name) {
    engine::SceneObject* object = engine::CreateObject(name);
    object->SetActive(false);
    return object;
  }
};

TEST_F(TitlePopupTest, APopupSpringsOpenOverItsVeilAndSnapsShut) {
  engine::SceneObject* box = Hidden("Help");
  auto* veil = box->AddComponent<Sprite2D>();
  veil->color = {0, 0, 0, 0};
  engine::SceneObject* body = engine::CreateObject("help_panel", &box->node());
  body->node().SetLocalScale({0, 0, 0});
  // The veil is taken from the container when the popup is made, as a scene file makes it.
  auto* popup = Hidden("btn_help")->AddComponent<moltarra::PopupManager>();
  popup->popUp = body;
  popup->containBox = box;
  popup->object().SetActive(true);
  Frames(1);

  popup->PopupOpen();
  EXPECT_TRUE(box->activeOwn());
  Seconds(0.1);
  EXPECT_GT(veil->color.w, 0.0f);
  EXPECT_LT(veil->color.w, 1.0f);
  // Together with the 0.1 s above this is 0.25 s, the time by which both the veil and the body
  // must have reached their end values exactly.
  Seconds(0.15);
  EXPECT_EQ(veil->color, glm::vec4(1, 1, 1, 1));
  EXPECT_EQ(body->node().localScale(), glm::vec3(1, 1, 1));

  popup->PopupClose();
  EXPECT_FALSE(box->activeOwn()) << "the container goes at once";
  Seconds(0.25);
  EXPECT_EQ(body->node().localScale(), glm::vec3(0, 0, 0));
}

TEST_F(TitlePopupTest, TheResultCardSpringsInAndItsWinEffectTurnsOnceIn7Point2Seconds) {
  engine::SceneObject* card = Hidden("Endpopup");
  card->node().SetLocalScale({0.3f, 0.3f, 1});
  engine::SceneObject* effect = engine::CreateObject("fx_effect", &card->node());
  effect->node().SetLocalScale({0.2f, 0.2f, 1});
  auto* entrance = card->AddComponent<moltarra::FxParticle>();
  entrance->endPopup = card;
  entrance->fxEffect = effect;
  // A full second would be enough to finish the entrance, so an animation that counted hidden time
  // would already have changed the scale.
  Seconds(1);
  EXPECT_EQ(card->node().localScale(), glm::vec3(0.3f, 0.3f, 1)) << "nothing moves before the card is shown";

  card->SetActive(true);
  Frames(1);
  Seconds(0.2);
  EXPECT_GT(card->node().localScale().x, 0.3f);
  Seconds(0.25);
  EXPECT_EQ(card->node().localScale(), glm::vec3(1, 1, 1));
  EXPECT_LT(effect->node().localScale().x, 1.0f) << "the effect grows over 3 s";

  const float dt = 1.0f / 60.0f;
  // Taken after the effect has begun to turn, so the checks measure the turn from here and not
  // from the angle it was made with.
  const glm::vec3 startRight = effect->node().ToWorldDirection({1, 0, 0});
  // 7.2 s / 4 = 1.8 s, which is 108 frames of 1/60 s. The 324 frames further down bring it to 432,
  // the whole 7.2 s.
  Frames(108, dt);  // a quarter turn: 1.8 s
  const glm::vec3 quarter = effect->node().ToWorldDirection({1, 0, 0});
  EXPECT_NEAR(glm::dot(quarter, startRight), 0.0f, 1e-3f);
  // The dot product is 0 for a quarter turn either way; the sign of the cross product's z settles
  // the direction.
  EXPECT_LT(glm::cross(startRight, quarter).z, 0.0f) << "clockwise seen from the front";
  Frames(324, dt);  // the rest of 7.2 s
  EXPECT_NEAR(glm::dot(effect->node().ToWorldDirection({1, 0, 0}), startRight), 1.0f, 1e-3f);
  EXPECT_EQ(effect->node().localScale(), glm::vec3(1, 1, 1));
}

TEST_F(TitlePopupTest, TheStarsComeUpOneAfterTheOtherWhenTheirCardIsFirstShown) {
  engine::SceneObject* effect = Hidden("fx_effect");
  engine::SceneObject* first = Hidden("star_01");
  engine::SceneObject* second = Hidden("star_02");
  auto* stars = effect->AddComponent<moltarra::starManager>();
  stars->starObj01 = first;
  stars->starObj02 = second;
  Seconds(1);
  EXPECT_FALSE(first->activeOwn());

  effect->SetActive(true);
  Frames(1);
  // Counted from the showing, the first star is still hidden at about 0.28 s and up at 0.32 s; the
  // second follows by 0.52 s. The second spent hidden above must not count, or both would be up
  // already.
  Seconds(0.28);
  EXPECT_FALSE(first->activeOwn());
  Seconds(0.04);
  EXPECT_TRUE(first->activeOwn());
  EXPECT_FALSE(second->activeOwn());
  Seconds(0.2);
  EXPECT_TRUE(second->activeOwn());
}

}  // namespace
