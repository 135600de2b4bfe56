// The game's own result card in each of the shell's languages.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/resources/SceneManager.h"
#include "platform/ui/Label2D.h"
#include "platform/ui/Sprite2D.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"

namespace {

using moltarra::MainManager;

class ResultCardLayoutTest : public testing_support::EngineTest {
 protected:
  ~ResultCardLayoutTest() override { engine::Device::SetLanguageOverride(""); }

  // A widget's rectangle on the card (the card's own units).
  static engine::ui::UiRect OnCard(engine::ui::Widget2D& widget) {
    const engine::Node& node = widget.node();
    engine::ui::UiRect rect = widget.localRect();
    const glm::vec2 scale(node.localScale());
    const glm::vec2 at(node.localPosition());
    return {at + rect.min * scale, at + rect.max * scale};
  }
};

TEST_F(ResultCardLayoutTest, TheHeadlineClearsBothStarsInEveryLanguage) {
  for (const char* language : {"English", "Japanese", "Turkish"}) {
    engine::Device::SetLanguageOverride(language);
    engine::SceneManager::LoadScene("Game");
    Frames(2);
    MainManager& shell = *MainManager::Instance();
    engine::Node& card = shell.m_Endpopup->node();
    auto* headline = card.Find("Label - Highscore")->object().GetComponent<engine::ui::Label2D>();
    auto* left = card.Find("star_01")->object().GetComponent<engine::ui::Sprite2D>();
    auto* right = card.Find("star_02")->object().GetComponent<engine::ui::Sprite2D>();
    ASSERT_TRUE(headline && left && right) << language;
    // The stars come with a win only (a knockout card hides the effect that brings them).
    headline->SetText(shell.strCompleted);
    const engine::ui::UiRect text = OnCard(*headline);
    EXPECT_LT(OnCard(*left).max.x, text.min.x) << language << " \"" << headline->text << "\" touches the left star";
    EXPECT_GT(OnCard(*right).min.x, text.max.x) << language << " \"" << headline->text << "\" touches the right star";
  }
}

}  // namespace
