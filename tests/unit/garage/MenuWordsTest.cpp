/*
 * Opens the garage scene once per language and walks through its panels, comparing chosen labels
 * with that language's words and measuring the shown texts against their boxes. OpenGarage sets
 * the language before it loads the scene and hands back the MenuManager that drives the panels.
 * The fit check sees only what is active at that moment, so it is repeated after each change of
 * panel, vehicle or race type.
 */
#include <gtest/gtest.h>

#include <string>

#include "garage/MenuManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/resources/SceneManager.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPlacement.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using moltarra::MenuManager;

// The shipped garage scene in the player's language.
class MenuWordsTest : public testing_support::EngineTest {
 protected:
  // The override is static and would outlive this fixture, so it is set back here for the tests
  // that follow.
  ~MenuWordsTest() override { engine::Device::SetLanguageOverride(""); }

  MenuManager& OpenGarage(const std::string& language) {
    engine::Device::SetLanguageOverride(language);
    engine::SceneManager::LoadScene("Menu");
    Frames(2);
    auto* menu = engine::FindComponent<MenuManager>();
    EXPECT_NE(menu, nullptr);
    return *menu;
  }

  // Paths start below the Canvas object. A missing node or component gives a string naming the
  // path, so the comparison fails readably instead of dereferencing null.
  static std::string TextAt(std::string_view path) {
    engine::SceneObject* canvas = engine::Find("Canvas");
    engine::Node* node = canvas ? canvas->node().Find(path) : nullptr;
    auto* text = node ? node->object().GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->text : "(no text at " + std::string(path) + ")";
  }

  // Every text on screen stays inside its own box (so it touches none of its neighbours)
  // and every glyph it needs is in the fonts.
  static void ExpectShownTextsFit(const std::string& where) {
    // The layout is brought up to date first, because the texts are then measured against their
    // boxes' current rectangles.
    engine::ui::UiSystem::Current().UpdateLayout();
    for (engine::ui::Text* text : engine::FindComponents<engine::ui::Text>()) {
      if (!text->object().activeInTree() || text->text.empty()) continue;
      engine::ui::UiPlacement* box = text->placement();
      ASSERT_NE(box, nullptr) << text->object().name();
      text->UpdateLayout(box->rect(), 1.0f);
      // Only the width is compared, with half a unit of tolerance: in a box 100 wide, a text of
      // 100.5 passes and 101 fails.
      EXPECT_LE(text->layout().extent.x, box->rect().size().x + 0.5f)
          << where << ": \"" << text->text << "\" (" << text->object().name() << ") is wider than its box";
      EXPECT_FALSE(text->layout().anyMissingGlyph) << where << ": \"" << text->text << "\" lacks glyphs";
    }
  }
};

TEST_F(MenuWordsTest, EveryPanelReadsInTheLanguageAndEachTextFitsItsBox) {
  struct Case {
    const char* language;
    const char* vehiclesButton;
    const char* typeCaption;
    const char* knockout;
    const char* wallet;
    const char* price;  // of the Vexl R
  };
  const Case cases[] = {
      {"English", "VEHICLES", "TYPE", "Lap Knockout", "$ 5,000", "$ 6,000"},
      {"German", "VEHICLES", "TYPE", "Lap Knockout", "$ 5,000", "$ 6,000"},  // no garage words of its own: English
      {"Japanese", "マシン", "種類", "ノックアウト", "$ 5,000", "$ 6,000"},
      {"Turkish", "ARAÇLAR", "TÜR", "Eleme", "$ 5.000", "$ 6.000"},
  };
  for (const Case& c : cases) {
    // Capturing starts before the scene loads, so messages logged during loading count in the
    // check that ends the case.
    testing_support::LogCapture log;
    MenuManager& menu = OpenGarage(c.language);
    const std::string language = c.language;
    EXPECT_EQ(TextAt("Main Panel/Main Card/Vehicles Button/Label"), c.vehiclesButton) << language;
    ExpectShownTextsFit(language + " main panel");

    EXPECT_EQ(menu.currency->text, c.wallet) << language;

    menu.ToVehicleSelection();
    for (size_t i = 0; i < menu.menuVehicles.size(); ++i) {
      Frames(1);
      ExpectShownTextsFit(language + " vehicle " + menu.menuVehicles[i].name);
      // Next() runs after the checks, so index 1 is the second vehicle shown, the one the price
      // column belongs to.
      if (i == 1) {
        EXPECT_EQ(menu.vehiclePrice->text, c.price) << language;
      }
      menu.Next();
    }
    menu.Back();

    menu.ToTrackSelection();
    Frames(1);
    EXPECT_EQ(TextAt("Track Selection/Race Card/Race Type/Caption"), c.typeCaption) << language;
    for (int type = 1; type <= MenuManager::kRaceTypes; ++type) {
      Frames(1);
      // The panel is expected to open on the first race type and moves on by one per pass, so the
      // second pass shows the knockout.
      if (type == 2) {
        EXPECT_EQ(menu.trackRaceType->text, c.knockout) << language;
      }
      ExpectShownTextsFit(language + " race type " + menu.trackRaceType->text);
      menu.AddRaceType(1);
    }
    menu.Back();

    menu.ToSettings();
    menu.playerNameField->SetText("");  // the placeholder shows
    Frames(1);
    ExpectShownTextsFit(language + " settings");
    EXPECT_FALSE(log.Contains("has no")) << language << ": a garage text without its words\n" << log.text();
  }
}

}  // namespace
