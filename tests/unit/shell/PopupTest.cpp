#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/Sprite2D.h"
#include "shell/ButtonPause.h"
#include "shell/MoreClick.h"
#include "support/EngineFixture.h"

namespace {

class PopupTest : public testing_support::EngineTest {
 protected:
  ~PopupTest() override { engine::Device::SetLanguageOverride(""); }
};

TEST_F(PopupTest, ThePausePopupFadesInThenStopsTimeAndCloseStartsItAgain) {
  engine::SceneObject* popup = engine::CreateObject("Popup");
  popup->SetActive(false);
  engine::SceneObject* veil = engine::CreateObject("Veil");
  auto* veilSprite = veil->AddComponent<engine::ui::Sprite2D>();
  veilSprite->color = {0, 0, 0, 0};
  engine::SceneObject* holder = engine::CreateObject("Pause Button");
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
  Frames(9);  // frames, not seconds: game time stands still once the popup has stopped it
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  EXPECT_EQ(veilSprite->color, glm::vec4(1, 1, 1, 1));

  pause->PopupClose();
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  EXPECT_FALSE(popup->activeOwn());
  Seconds(0.3);
  EXPECT_EQ(veilSprite->color, glm::vec4(0, 0, 0, 0));
}

TEST_F(PopupTest, MoreGamesOpensThePageOfTheDevicesLanguage) {
  auto* more = engine::CreateObject("btn_more")->AddComponent<moltarra::MoreClick>();
  for (auto [language, page] : {std::pair{"Turkish", &more->turkishPage}, std::pair{"Japanese", &more->japanesePage},
                                std::pair{"French", &more->defaultPage}}) {
    engine::Device::SetLanguageOverride(language);
    more->OnClick();
    EXPECT_EQ(engine::Device::lastOpenedWebAddress(), *page) << language;
  }
}

}  // namespace
