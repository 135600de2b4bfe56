// The store's review card after a completed race, over the game's own result card: the
// result stays in play while the card asks, and a tap on it answers the card with "later".
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/resources/SceneManager.h"
#include "platform/services/ServiceDialog.h"
#include "platform/ui/UiSystem.h"
#include "services/MCGameServicesManager.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::services::ServiceDialog;

class ReviewCardTest : public testing_support::EngineTest {
 protected:
  // The title scene, a race completed on it and the review card it asks for.
  ServiceDialog* CompleteARace() {
    engine::SceneManager::LoadScene("Game");
    Frames(2);
    moltarra::MainManager* shell = moltarra::MainManager::Instance();
    shell->bRunning = true;
    shell->totalTimeCounter = 83.0f;
    shell->Completed();
    Frames(3);
    auto showing = ServiceDialog::Showing();
    return showing.size() == 1 ? showing[0] : nullptr;
  }
  static bool Tap(const char* name) {
    engine::SceneObject* object = engine::Find(name);
    return object && engine::ui::UiSystem::Current().ClickObject(*object);
  }
  testing_support::LogCapture log;
};

TEST_F(ReviewCardTest, TheResultsRestartWorksWhileTheCardAsksAndAnswersItWithLater) {
  ServiceDialog* card = CompleteARace();
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(card->content().buttons.size(), 2u);
  engine::SceneObject* rate = card->ButtonObject(card->content().buttons.front());
  ASSERT_NE(rate, nullptr);
  const std::string openedBefore = engine::Device::lastOpenedWebAddress();

  // A tap on the card itself, on its title, is the card's own: nothing happens.
  engine::Node* title = rate->node().parent()->GetChild(0);
  ASSERT_NE(title, nullptr);
  engine::ui::UiSystem& ui = engine::ui::UiSystem::Current();
  glm::vec2 onTitle;
  ASSERT_TRUE(ui.ScreenCenterOf(title->object(), onTitle));
  EXPECT_EQ(ui.ObjectAt(onTitle), &rate->node().parent()->object()) << "the card lies under its title";
  ui.Click(onTitle);
  EXPECT_EQ(ServiceDialog::Showing().size(), 1u);

  ASSERT_TRUE(Tap("btn_restart"));
  EXPECT_TRUE(log.Contains("Restart Click")) << "the result card's button took the tap";
  EXPECT_TRUE(ServiceDialog::Showing().empty()) << "the card went with the tap";
  EXPECT_EQ(engine::Device::lastOpenedWebAddress(), openedBefore) << "answered as later, not as rate";
  Frames(3);
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "Game");
  EXPECT_TRUE(ServiceDialog::Showing().empty()) << "nothing of the card rides into the next race";
  EXPECT_EQ(store().GetInt("REVIEW"), 1);
}

// The result card leads back to the garage, the way a race from the garage goes on.
TEST_F(ReviewCardTest, TheResultsGarageButtonLeavesForTheGarageWhileTheCardAsks) {
  ASSERT_NE(CompleteARace(), nullptr);
  ASSERT_TRUE(Tap("btn_card_garage"));
  EXPECT_TRUE(ServiceDialog::Showing().empty()) << "the card went with the tap";
  Frames(3);
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
  EXPECT_EQ(store().GetInt("REVIEW"), 1);
}

// The leaderboard's alert is the device's own alert: it waits for its button.
TEST_F(ReviewCardTest, TheAlertStillTakesEveryTapUntilItIsAnswered) {
  ServiceDialog* card = CompleteARace();
  ASSERT_NE(card, nullptr);
  card->Press(card->content().buttons.back());
  ServiceDialog* alert = ServiceDialog::Alert("Unavailable", "Not signed in", "OK", nullptr);
  engine::ui::UiSystem& ui = engine::ui::UiSystem::Current();
  // A point of the restart button that the alert's card leaves bare: only its veil is over it.
  glm::vec2 point;
  ASSERT_TRUE(ui.ScreenCenterOf(*engine::Find("btn_restart"), point));
  while (point.x > 0 && ui.ObjectAt(point) && ui.ObjectAt(point)->name() != "Veil") point.x -= 4;
  ASSERT_GT(point.x, 0);
  ui.Click(point);
  EXPECT_FALSE(log.Contains("Restart Click"));
  ASSERT_EQ(ServiceDialog::Showing().size(), 1u);
  EXPECT_TRUE(alert->Press("OK"));
  Frames(1);
  ui.Click(point);
  EXPECT_TRUE(log.Contains("Restart Click")) << "answered, the alert lets the result have its taps again";
}

}  // namespace
